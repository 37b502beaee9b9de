// Makes the bundle from the built files: copies SOURCE (the program, its
// data, the page, the manifest and icons) into OUT,
// giving every file the page fetches or runs a name made from a hash of its
// bytes (park.js becomes park.1f0c9a2b7d3e.js), and writes the service
// worker and bundle.json.
//
//   node web/tools/finish-bundle.mjs SOURCE OUT
//
// Content-hashed names are what make every file of one start come from one
// build, behind any web server: a name stands for one content, so an HTTP
// cache, a proxy or the offline copy can hand out nothing but that content,
// and a page of one build never runs another build's file. Only the entry
// points keep their names (index.html, sw.js, the manifest and the icons);
// the service worker fetches those past the HTTP cache when it installs.
//
// The same SOURCE gives the same bundle, byte for byte: emscripten writes a
// random package id into park.js at every link, which is replaced here by
// one made from park.data's hash (the id only tells builds' data apart).
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { extname, join } from "node:path";

const FIXED = new Set(["index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png"]);
// What park-page.js fetches itself, with the sizes its loading bar counts.
const FETCHED = ["park.js", "park.wasm", "park.data"];

const sha256 = (...parts) => {
  const h = createHash("sha256");
  for (const p of parts) h.update(p);
  return h.digest("hex");
};
const hashedName = (name, bytes) => {
  const ext = extname(name);
  return `${name.slice(0, name.length - ext.length)}.${sha256(bytes).slice(0, 12)}${ext}`;
};
// Replaces exactly one occurrence of `from` in `text`; anything else means
// the page's sources and this step no longer agree.
const replaceOnce = (text, from, to, where) => {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + from.length) >= 0) throw new Error(`finish-bundle: ${where}: expected one '${from}'`);
  return text.slice(0, at) + to + text.slice(at + from.length);
};

export function finishBundle(source, out) {
  const names = readdirSync(source).filter((f) => statSync(join(source, f)).isFile()).sort();
  const files = new Map(names.map((f) => [f, readFileSync(join(source, f))]));
  for (const need of [...FETCHED, "index.html", "park-page.js", "park-store.js"])
    if (!files.has(need)) throw new Error(`finish-bundle: ${source} has no ${need}`);

  // The package id, made from the data it names.
  const data = sha256(files.get("park.data"));
  const uuid = `${data.slice(0, 8)}-${data.slice(8, 12)}-${data.slice(12, 16)}-${data.slice(16, 20)}-${data.slice(20, 32)}`;
  const js = files.get("park.js").toString("utf8");
  files.set("park.js", Buffer.from(js.replace(/"package_uuid":\s*"[0-9a-f-]+"/, `"package_uuid":"${uuid}"`), "utf8"));

  // The build's version: every source file, name and bytes.
  const version = sha256(...[...files].flatMap(([f, bytes]) => [f, "\0", bytes, "\0"])).slice(0, 16);

  const final = new Map();  // name in OUT -> bytes
  const renamed = {};       // name in SOURCE -> name in OUT
  const put = (name, bytes) => {
    const to = FIXED.has(name) ? name : hashedName(name, bytes);
    renamed[name] = to;
    final.set(to, bytes);
  };
  for (const [f, bytes] of files) if (f !== "park-page.js" && f !== "index.html") put(f, bytes);

  // The page names this build's files, with their sizes, and its version.
  const build = { version, files: {} };
  for (const f of FETCHED) build.files[f] = { name: renamed[f], size: files.get(f).length };
  let pageJs = files.get("park-page.js").toString("utf8");
  pageJs = replaceOnce(pageJs, 'from "./park-store.js"', `from "./${renamed["park-store.js"]}"`, "park-page.js");
  pageJs = pageJs.replace(/^const BUILD = .*;$/m, () => `const BUILD = ${JSON.stringify(build)};`);
  if (!pageJs.includes(`"version":"${version}"`)) throw new Error("finish-bundle: park-page.js has no 'const BUILD = ...;' line");
  put("park-page.js", Buffer.from(pageJs, "utf8"));

  let html = files.get("index.html").toString("utf8");
  html = replaceOnce(html, 'src="park-page.js"', `src="${renamed["park-page.js"]}"`, "index.html");
  // The browser asks for every file of the start with the page itself, not
  // a round trip later each (park-page.js imports park-store.js, and only
  // then fetches the rest): the program and its data as the fetches
  // park-page.js makes (mode cors, same-origin credentials), so those
  // fetches take the preloaded answers and nothing is fetched twice.
  // Smallest first: on a link shared in order, the page's scripts are not
  // kept waiting behind the program's code.
  const hints = [`<link rel="modulepreload" href="${renamed["park-page.js"]}">`,
                 `<link rel="modulepreload" href="${renamed["park-store.js"]}">`,
                 ...["park.js", "park.data", "park.wasm"].map((f) => `<link rel="preload" href="${renamed[f]}" as="fetch" crossorigin>`)];
  html = replaceOnce(html, "<!-- preload -->", hints.join("\n"), "index.html");
  html = replaceOnce(html, '<html lang="en">', `<html lang="en" data-build="${version}">`, "index.html");
  put("index.html", Buffer.from(html, "utf8"));

  const cached = ["./", ...[...final.keys()].sort()];
  const fixed = cached.filter((f) => f === "./" || FIXED.has(f));
  const sw = `// The offline copy of the game (written by the bundle step for this build).
const CACHE = "idle-park-${version}";
const FILES = ${JSON.stringify(cached)};
// Files whose name does not change with their content: fetched past the
// HTTP cache, which may still hold an older build's copy. The others are
// named after their content, so any copy of them is the right one.
const FIXED = new Set(${JSON.stringify(fixed)});
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: FIXED.has(f) ? "reload" : "default" }))))
    .then(() => self.skipWaiting()));
});
self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("idle-park-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
// The bundle from the cache (it only changes with a new build, which comes
// with a new service worker); anything else from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
`;
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  for (const [f, bytes] of final) writeFileSync(join(out, f), bytes);
  writeFileSync(join(out, "sw.js"), sw);
  const sizes = Object.fromEntries([...final].sort(([a], [b]) => (a < b ? -1 : 1)).map(([f, b]) => [f, b.length]));
  writeFileSync(join(out, "bundle.json"), JSON.stringify({ version, names: renamed, files: sizes }, null, 1) + "\n");
  return { version, names: renamed };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [source, out] = process.argv.slice(2);
  if (!source || !out) {
    console.error("usage: node web/tools/finish-bundle.mjs SOURCE OUT");
    process.exit(2);
  }
  const { version } = finishBundle(source, out);
  console.log(`finish-bundle: ${out}, version ${version}`);
}
