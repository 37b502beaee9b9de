// Completes a built bundle folder: bundle.json (each file's size, which the
// loading screen counts against) and the service worker, whose cache is
// named after a hash of the bundle so a new build replaces the old copy.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
const files = readdirSync(dir).filter((f) => statSync(join(dir, f)).isFile()).sort();
const hash = createHash("sha256");
const sizes = {};
for (const f of files) {
  const bytes = readFileSync(join(dir, f));
  sizes[f] = bytes.length;
  hash.update(f).update(bytes);
}
const version = hash.digest("hex").slice(0, 16);
writeFileSync(join(dir, "bundle.json"), JSON.stringify({ version, files: sizes }, null, 1) + "\n");
const cached = ["./", ...files, "bundle.json"];
writeFileSync(join(dir, "sw.js"), `// The offline copy of the game (written by tools/web for this build).
const CACHE = "idle-park-${version}";
const FILES = ${JSON.stringify(cached)};
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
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
`);
