// Serves a built bundle folder on 127.0.0.1 (tools/web --serve, and the
// browser test). Only files of that folder are served; a request that is no
// path (say "/%E0%A4%A") gets 400 and the server goes on.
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
// revalidated.
export function serve(dir, port, host = "127.0.0.1", options = {}) {
  const folder = typeof dir === "function" ? dir : () => dir;
  const caching = options.caching || (() => ({ "Cache-Control": "no-cache" }));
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
    try {
      const [body, info] = await Promise.all([readFile(file), stat(file)]);
      res.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream", ...caching(info) });
      res.end(body);
    } catch {
      res.writeHead(404).end("not found");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port = "8080"] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`tools/web: serving ${dir} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
