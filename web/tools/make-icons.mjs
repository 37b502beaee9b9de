// Draws the page's icons as PNGs (192 and 512 pixels) from the same
// shapes as icon.svg: a Ferris wheel on grass under a warm sky. Written
// with Node's zlib only, so the build needs no image tool.
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size, pixel) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = pixel((x + 0.5) / size * 100, (y + 0.5) / size * 100);
      raw.set([r, g, b, a], y * (size * 4 + 1) + 1 + x * 4);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}
const segDist = (px, py, ax, ay, bx, by) => {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
};
// Icon coordinates 0..100, as in icon.svg.
function pixel(x, y) {
  const cx = 50, cy = 44;
  const d = Math.hypot(x - cx, y - cy);
  const gondolas = [[50, 18], [76, 44], [50, 70], [24, 44]];
  if (d < 4) return [0x7a, 0x2a, 0x20, 255];
  if (gondolas.some(([gx, gy]) => Math.hypot(x - gx, y - gy) < 5)) return [0x2b, 0x6c, 0xb0, 255];
  const spokes = [[24, 44, 76, 44], [50, 18, 50, 70], [31.6, 25.6, 68.4, 62.4], [68.4, 25.6, 31.6, 62.4]];
  const legs = [[50, 44, 34, 84], [50, 44, 66, 84]];
  if (Math.abs(d - 26) < 2 || legs.some((s) => segDist(x, y, ...s) < 2) ||
      spokes.some((s) => segDist(x, y, ...s) < 1.25))
    return [0xc0, 0x39, 0x2b, 255];
  return y >= 72 ? [0x3f, 0xae, 0x5a, 255] : [0xff, 0xcf, 0x5a, 255];
}
const dir = process.argv[2];
for (const size of [192, 512]) writeFileSync(join(dir, `icon-${size}.png`), png(size, pixel));
