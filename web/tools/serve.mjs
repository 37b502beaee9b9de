// Serves a built bundle folder on 127.0.0.1 (tools/web --serve, and the
// browser test). Only files of that folder are served; a request that is no
// path (say "/%E0%A4%A") gets 400 and the server goes on.
//
// tools/web writes NAME.br and NAME.gz beside each file: a request whose
// Accept-Encoding takes brotli (or gzip) gets those bytes with
// Content-Encoding and the file's own Content-Type; every answer carries
// Vary: Accept-Encoding, so a cache between keeps the two apart.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png",
};

// `dir` is the folder, or a function giving the folder at each request (the
// browser test deploys a new build that way). `options.caching(info)` gives
// the caching headers of a file from its fs.Stats (the browser test plays
// the ordinary kinds of server with it); by default every answer is
// revalidated. `options.compressed === false` serves only the plain files.
// `options.link = { bitsPerSecond, roundTripMs }` plays a slow mobile link:
// each answer starts a round trip after its request came (there and back),
// and the bodies of all answers share the link's rate, sent in slices as the
// rate allows.
export function serve(dir, port, host = "127.0.0.1", options = {}) {
  const folder = typeof dir === "function" ? dir : () => dir;
  const caching = options.caching || (() => ({ "Cache-Control": "no-cache" }));
  const compressed = options.compressed !== false;
  const send = options.link ? throttled(options.link) : (res, status, headers, body) => res.writeHead(status, headers).end(body);
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end("bad request");
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const root = normalize(folder() + sep);
    const file = normalize(join(root, path));
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    const accepts = (coding) => compressed && new RegExp(`(^|[,\\s])${coding}(?!;q=0(\\.0*)?(,|$))`).test(req.headers["accept-encoding"] || "");
    const type = TYPES[extname(file)] || "application/octet-stream";
    try {
      const info = await stat(file);
      for (const [coding, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
        if (!accepts(coding)) continue;
        let body;
        try { body = await readFile(file + ext); } catch { continue; }
        send(res, 200, { "Content-Type": type, "Content-Encoding": coding, "Vary": "Accept-Encoding",
                         "Content-Length": body.length, ...caching(info) }, body);
        return;
      }
      const body = await readFile(file);
      send(res, 200, { "Content-Type": type, "Vary": "Accept-Encoding", "Content-Length": body.length, ...caching(info) }, body);
    } catch {
      send(res, 404, {}, "not found");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

// One link for every answer: a queue of slices drained at the link's rate.
function throttled({ bitsPerSecond, roundTripMs }) {
  const bytesPerMs = bitsPerSecond / 8 / 1000, slice = 4096;
  const queue = [];
  let draining = false;
  const drain = () => {
    if (!queue.length) { draining = false; return; }
    draining = true;
    const { res, chunk, last } = queue.shift();
    if (!res.destroyed) { if (last) res.end(chunk); else res.write(chunk); }
    setTimeout(drain, chunk.length / bytesPerMs);
  };
  return (res, status, headers, body) => {
    setTimeout(() => {
      res.writeHead(status, headers);
      const bytes = Buffer.from(body);
      for (let at = 0; at < bytes.length || at === 0; at += slice)
        queue.push({ res, chunk: bytes.subarray(at, at + slice), last: at + slice >= bytes.length });
      if (!draining) drain();
    }, roundTripMs);
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port = "8080"] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`tools/web: serving ${dir} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
