// The saved game in the browser, tried as a hostile tester would: each
// check injects its fault from the test and looks at what the player sees.
//   - copies to IndexedDB that abort (storage full) are told once on
//     screen, tried again, and the progress is there after a reload;
//   - indexedDB.open failing once is retried; failing for good, the game
//     plays from memory, says so, and never writes over what is stored;
//   - a stored record whose timestamp is no date, or a settings file with
//     stray bytes over its middle, is kept aside and a new game begins, and
//     the player is told;
//   - with the site's data blocked the page still starts, from memory;
//   - a new build deployed while a tab waits: that tab starts on its own
//     build's files; behind a caching server returning players get the new
//     build; the same sources make the same bundle;
//   - the tab the player looks at gets the game when the playing tab
//     reloads; site data cleared mid-session is told once; copies stay few
//     and small; a bad request does not stop tools/web --serve; lifting the
//     steering finger while another rests ends the walk.
// Each check runs in a browser context of its own (its own storage, service
// worker and locks). Called by browser-test.mjs with its helpers.
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { join } from "node:path";
import { brotliCompressSync, constants as zlibConstants, gzipSync } from "node:zlib";
import { finishBundle } from "../tools/finish-bundle.mjs";
import { serve } from "../tools/serve.mjs";

// The line the game shows about the saved game, or "".
const notice = (s) => (s.texts.find((t) => t.path === "/Hud/SaveNotice/Text") || { text: "" }).text;
// The saved game's save count when the game started (0 for a new game).
const saves = (page) => page.evaluate(() => parkPage.savesAtStart ?? _park_saves_made());

// Fault injections, run in the page before its own scripts.
function failOpen(times) {
  const realOpen = IDBFactory.prototype.open;
  let left = times;
  IDBFactory.prototype.open = function (name, ...rest) {
    if (name !== "/save" || left-- <= 0) return realOpen.call(this, name, ...rest);
    // What Chrome gives when its backing store cannot be opened.
    const request = new EventTarget();
    request.error = new DOMException("Internal error opening backing store for indexedDB.open.", "UnknownError");
    setTimeout(() => {
      const event = new Event("error", { cancelable: true });
      if (request.onerror) request.onerror.call(request, event); else request.dispatchEvent(event);
    });
    return request;
  };
}
// While parkFault.abort is set, every read-write transaction is aborted
// the way a full disk aborts it at commit: its requests succeed, then only
// "abort" comes, with the reason on the transaction.
function abortCopies() {
  globalThis.parkFault = { abort: false, name: "QuotaExceededError" };
  const realTransaction = IDBDatabase.prototype.transaction;
  const realPut = IDBObjectStore.prototype.put, realDelete = IDBObjectStore.prototype.delete;
  const doomed = new WeakMap();  // transaction -> requests still pending
  IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
    const tx = realTransaction.call(this, names, mode, ...rest);
    if (parkFault.abort && mode === "readwrite") {
      const error = new DOMException("the browser's storage is full", parkFault.name);
      Object.defineProperty(tx, "error", { get: () => error });
      doomed.set(tx, 0);
    }
    return tx;
  };
  const watch = (request) => {
    const tx = request.transaction;
    if (!doomed.has(tx)) return request;
    doomed.set(tx, doomed.get(tx) + 1);
    request.addEventListener("success", () => {
      doomed.set(tx, doomed.get(tx) - 1);
      if (doomed.get(tx) === 0) tx.abort();
    });
    return request;
  };
  IDBObjectStore.prototype.put = function (...args) { return watch(realPut.apply(this, args)); };
  IDBObjectStore.prototype.delete = function (...args) { return watch(realDelete.apply(this, args)); };
}

// In a page of the game's origin: the stored records, as [key, value].
const storedRecords = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open("/save");
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const tx = open.result.transaction("FILE_DATA", "readonly");
    const keys = tx.objectStore("FILE_DATA").getAllKeys(), values = tx.objectStore("FILE_DATA").getAll();
    tx.oncomplete = () => {
      const out = keys.result.map((k, i) => [k, values.result[i]]);
      open.result.close();
      resolve(out.map(([k, v]) => [k, v instanceof Uint8Array ? { bytes: [...v] } :
        v && typeof v === "object" ? { ...v, timestamp: String(v.timestamp), contents: v.contents && [...v.contents] } : v]));
    };
  };
}));
// The bytes of a stored file (head and chunks, or a whole record).
function fileFrom(records, path) {
  const head = records.find(([k]) => k === path);
  if (!head) return null;
  if (head[1].contents) return Buffer.from(head[1].contents);
  const chunks = records.filter(([k]) => Array.isArray(k) && k[0] === path).sort((a, b) => a[0][1] - b[0][1]);
  return Buffer.concat(chunks.map(([, v]) => Buffer.from(v.bytes)));
}
// Stores `bytes` under `path` as a whole file, the way earlier builds kept
// it, with `timestamp` (a Date unless told otherwise), and no chunks.
const storeWhole = (page, path, bytes, timestamp) => page.evaluate((path, bytes, timestamp) => new Promise((resolve, reject) => {
  const open = indexedDB.open("/save");
  open.onsuccess = () => {
    const tx = open.result.transaction("FILE_DATA", "readwrite");
    const files = tx.objectStore("FILE_DATA");
    files.delete(IDBKeyRange.bound([path, 0], [path, Infinity]));
    files.put({ timestamp: timestamp === null ? new Date() : timestamp, mode: 0o100666, contents: new Uint8Array(bytes) }, path);
    tx.oncomplete = () => { open.result.close(); resolve(); };
    tx.onabort = () => reject(tx.error);
  };
}), path, [...bytes], timestamp);

// The stray bytes of tests/support/ScribbledStore.h, over the schema's
// record of the settings table: SQLite says "string or blob too big".
const SCRIBBLE = [0xe6, 0xbe, 0xab, 0xc8, 0x9c, 0x1d, 0x01, 0x51, 0x74, 0xbe, 0xc8, 0xb8, 0xe8];
function scribble(file) {
  const at = file.indexOf("tablesettingssettings");
  if (at < 9) return null;
  const out = Buffer.from(file);
  out.set(SCRIBBLE, at - 9);
  return out;
}

// A second build of the same game: its data file starts with 4 KiB more, and
// its park.js knows (a real difference, as an asset change makes: v2's
// park.js with v1's data reads every file from the wrong place).
function secondBuild(sourceDir, workDir) {
  const src = join(workDir, "v2-source"), out = join(workDir, "v2");
  cpSync(sourceDir, src, { recursive: true });
  const shift = 4096;
  writeFileSync(join(src, "park.data"), Buffer.concat([Buffer.alloc(shift), readFileSync(join(src, "park.data"))]));
  // The data package's table, as the packager wrote it into park.js: JSON,
  // though the minifier may spell a number short (241e3).
  const js = readFileSync(join(src, "park.js"), "utf8");
  const tables = [...js.matchAll(/loadPackage\((\{"files":.*?"package_uuid":"[0-9a-f-]+"\})\)/g)];
  if (tables.length !== 1) throw new Error(`second build: park.js has ${tables.length} data package tables, not one`);
  const table = JSON.parse(tables[0][1]);
  for (const f of table.files) { f.start += shift; f.end += shift; }
  table.remote_package_size += shift;
  writeFileSync(join(src, "park.js"), js.replace(tables[0][1], () => JSON.stringify(table)));
  const version = finishBundle(src, out).version;
  // Compressed beside each file, as tools/web writes a deploy.
  for (const f of readdirSync(out)) {
    const bytes = readFileSync(join(out, f));
    writeFileSync(join(out, `${f}.br`), brotliCompressSync(bytes, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 4 } }));
    writeFileSync(join(out, `${f}.gz`), gzipSync(bytes));
  }
  return { dir: out, version };
}

// A site whose folder the test can switch (a deploy), with the caching
// headers of a kind of server.
async function site(dir, caching) {
  const now = { dir };
  const server = await serve(() => now.dir, 0, "127.0.0.1", caching ? { caching } : {});
  return { url: `http://127.0.0.1:${server.address().port}/`, deploy: (d) => { now.dir = d; }, close: () => server.close() };
}

export async function runSaveTests(t) {
  const { browser, check, sleep, phone, openGame, state, waitFor, bundleDir, sourceDir, outDir } = t;
  const version = JSON.parse(readFileSync(join(bundleDir, "bundle.json"), "utf8")).version;
  const work = mkdtempSync(join(outDir, "saves-"));
  const started = Date.now();
  const v2 = sourceDir ? secondBuild(sourceDir, work) : null;
  const main = await site(bundleDir);
  // Runs one check in a browser context of its own; a throw fails it.
  async function inContext(name, body) {
    const context = await browser.createBrowserContext();
    try {
      await body(context);
    } catch (e) {
      check(name, false, e.message);
    } finally {
      await context.close().catch(() => {});
    }
  }
  const gamePage = async (context, inject = []) => {
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    await page.setViewport(phone);
    for (const [fn, ...args] of inject) await page.evaluateOnNewDocument(fn, ...args);
    return page;
  };
  // Plays by itself until `count` saves are in IndexedDB; returns how many.
  const playUntilKept = async (page, count) => {
    await page.waitForFunction((n) => parkStore.durable >= n && !parkStore.busy, { timeout: 30000 }, count);
    return page.evaluate(() => parkStore.durable);
  };

  // Copies that abort (a full disk) say so once, are tried again with the
  // next save, and the progress survives the reload.
  await inContext("copies that abort are told and tried again", async (context) => {
    const page = await gamePage(context, [[abortCopies]]);
    await openGame(page, `${main.url}?autoplay=1&seed=1`);
    await playUntilKept(page, 2);
    await page.evaluate(() => { parkFault.abort = true; });
    const full = await waitFor(page, (s) => /storage is full/.test(notice(s)), 15000);
    const failed = await page.evaluate(() => parkStore.errors);
    await page.screenshot({ path: join(outDir, "08-storage-full.png") });
    await sleep(2500);
    const lines = (await state(page)).texts.filter((x) => x.path === "/Hud/SaveNotice/Text").length;
    check("a copy that aborts (storage full) shows one line on screen", full !== null && failed > 0 && lines === 1,
          full ? `"${notice(full)}"` : "no line");
    await page.evaluate(() => { parkFault.abort = false; });
    const caughtUp = await page.waitForFunction(() => parkStore.durable >= _park_saves_made() && !parkStore.busy,
                                                { timeout: 15000 }).then(() => true, () => false);
    const made = await page.evaluate(() => _park_saves_made());
    const clear = await waitFor(page, (s) => notice(s) === "", 5000);
    check("with room again the next save is copied and the line goes", caughtUp && clear !== null, `${made} saves made`);
    await page.goto("about:blank");
    const again = await gamePage(context);
    await openGame(again, `${main.url}?autoplay=1&seed=1`);
    const after = await saves(again);
    check("after a reload the progress is there", after >= made, `${after} saves on record, ${made} made before`);
  });

  // A failed read never writes over the saved game: once is retried, for
  // good the game plays from memory and says so; a record that is no file
  // (its timestamp is no date) is kept aside and a new game begins. The
  // saved game's mark: the tutorial was finished (a new game shows it).
  await inContext("a failed read never writes over the saved game", async (context) => {
    const finished = (s) => s.store.IsTutorial_1 === 1;
    let page = await gamePage(context);
    await openGame(page, main.url);
    await waitFor(page, (s) => /tap to start/i.test(s.texts.map((x) => x.text).join(" ")), 10000);
    await page.touchscreen.tap(195, 640);
    if (!(await waitFor(page, finished, 5000))) throw new Error("the tutorial was not finished");
    await page.waitForFunction(() => parkStore.durable >= _park_saves_made() && !parkStore.busy, { timeout: 10000 });
    await page.close();

    page = await gamePage(context, [[failOpen, 1]]);
    await openGame(page, main.url);
    check("indexedDB.open failing once is retried and the saved game is read", finished(await state(page)));
    await page.waitForFunction(() => parkStore.durable >= _park_saves_made() && !parkStore.busy, { timeout: 10000 });
    await page.close();

    page = await gamePage(context, [[failOpen, 1000]]);
    await openGame(page, main.url);
    const unread = await waitFor(page, (s) => /could not be read/.test(notice(s)), 5000);
    await sleep(1000);  // plays on, from memory
    check("indexedDB.open failing for good: the game plays from memory and says so",
          unread !== null && !finished(unread) && (await page.evaluate(() => _park_saves_made())) === 0,
          unread ? `"${notice(unread)}"` : "no line");
    await page.close();

    page = await gamePage(context);
    await openGame(page, main.url);
    check("what could not be read was not written over", finished(await state(page)));
    await page.close();

    // The settings file's record with a timestamp that is no date.
    const helper = await context.newPage();
    await helper.goto(`${main.url}manifest.webmanifest`);
    const before = fileFrom(await storedRecords(helper), "/save/settings.db");
    await storeWhole(helper, "/save/settings.db", before, "yesterday");
    await helper.close();
    page = await gamePage(context);
    await openGame(page, main.url);
    const told = await waitFor(page, (s) => /damaged/.test(notice(s)) && /kept aside/.test(notice(s)), 5000);
    const fresh = told !== null && !finished(told);
    await playUntilKept(page, 1);
    await page.goto("about:blank");
    const probe = await context.newPage();
    await probe.goto(`${main.url}manifest.webmanifest`);
    const records = await storedRecords(probe);
    const aside = records.find(([k, v]) => typeof k === "string" && k.startsWith("damaged ") && k.endsWith("/save/settings.db") &&
                                             v.timestamp === "yesterday" && Buffer.from(v.contents).equals(before));
    check("a record whose timestamp is no date is kept aside, a new game begins, and the player is told",
          fresh && aside !== undefined && fileFrom(records, "/save/settings.db") !== null,
          told ? `"${notice(told)}"` : "no line");
  });

  // Stray bytes over the settings file's middle: damage like any other,
  // kept aside (its bytes copied to IndexedDB under its new name).
  await inContext("a scribbled settings file is kept aside", async (context) => {
    let page = await gamePage(context);
    const logs = [];
    await openGame(page, `${main.url}?autoplay=1&seed=1`);
    await playUntilKept(page, 2);
    await page.close();
    const helper = await context.newPage();
    await helper.goto(`${main.url}manifest.webmanifest`);
    const bad = scribble(fileFrom(await storedRecords(helper), "/save/settings.db"));
    if (!bad) throw new Error("the stored settings file has no schema record to scribble over");
    await storeWhole(helper, "/save/settings.db", bad, null);
    await helper.close();
    page = await gamePage(context);
    page.on("console", (m) => logs.push(m.text()));
    await openGame(page, `${main.url}?autoplay=1&seed=1`);
    const told = await waitFor(page, (s) => /damaged/.test(notice(s)) && /kept aside/.test(notice(s)), 5000);
    await playUntilKept(page, 1);
    await page.goto("about:blank");
    const probe = await context.newPage();
    await probe.goto(`${main.url}manifest.webmanifest`);
    const records = await storedRecords(probe);
    const asideKey = records.map(([k]) => k).find((k) => typeof k === "string" && k.startsWith("/save/settings.db.corrupt-"));
    check("a settings file SQLite calls \"too big\" is kept aside, and the player is told",
          told !== null && logs.some((l) => /string or blob too big/.test(l)) && asideKey !== undefined &&
          fileFrom(records, asideKey).equals(bad), told ? `"${notice(told)}", kept as ${asideKey}` : "no line");
  });

  // The browser blocks the site's data: no lock, no IndexedDB, no service
  // worker. The game still starts, from memory, and says so.
  {
    // Chromium's own setting: "Don't allow sites to save data on your device".
    const profile = mkdtempSync(join(work, "blocked-"));
    mkdirSync(join(profile, "Default"));
    writeFileSync(join(profile, "Default", "Preferences"),
                  JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
    const blocked = await t.launch(profile);
    try {
      const page = await blocked.newPage();
      await page.setViewport(phone);
      await openGame(page, main.url);
      const s = await waitFor(page, (st) => /nothing is saved/.test(notice(st)), 5000);
      check("with the site's data blocked the page starts and plays from memory, saying so",
            s !== null && s.texts.some((x) => x.text === "$15K"), s ? `"${notice(s)}"` : "no line");
    } catch (e) {
      check("with the site's data blocked the page starts and plays from memory, saying so", false, e.message);
    } finally {
      await blocked.close();
    }
  }

  // Site data cleared while the game plays: told once, and no copy writes
  // a new database of its own.
  await inContext("site data cleared mid-session is told", async (context) => {
    const page = await gamePage(context);
    await openGame(page, `${main.url}?autoplay=1&seed=1`);
    await playUntilKept(page, 2);
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", { origin: main.url.slice(0, -1), storageTypes: "all" });
    const told = await waitFor(page, (s) => /was cleared/.test(notice(s)), 15000);
    check("site data cleared mid-session: the player is told", told !== null, told ? `"${notice(told)}"` : "no line");
  });

  // The tab the player looks at gets the game: the playing tab reloads
  // while a second one waits in the background.
  await inContext("the visible tab gets the game", async (context) => {
    const first = await gamePage(context);
    await openGame(first, main.url);
    const second = await gamePage(context);
    await second.goto(main.url);
    await second.waitForFunction(() => globalThis.parkPage && parkPage.secondCopy, { timeout: 30000 });
    await first.bringToFront();
    await second.waitForFunction(() => document.hidden, { timeout: 5000 });
    await first.reload();
    const back = await first.waitForFunction(() => globalThis.parkPage && (parkPage.firstFrameMs !== null || parkPage.secondCopy),
                                             { timeout: 30000 }).then(() => first.evaluate(() => !parkPage.secondCopy));
    const stillWaits = await second.evaluate(() => parkPage.secondCopy && parkPage.firstFrameMs === null);
    check("a reload of the playing tab keeps the game there while the hidden tab waits", back && stillWaits);
    await first.close();
    await second.bringToFront();
    const starts = await second.waitForFunction(() => parkPage.firstFrameMs !== null, { timeout: 30000 }).then(() => true, () => false);
    check("shown once the first tab is closed, the waiting tab starts", starts);
  });

  // A second build deployed while a tab waits: the tab starts on its own
  // build's files, every one of them; its next start is on the new build.
  if (v2) {
    await inContext("a new build while a tab waits", async (context) => {
      const deploy = await site(bundleDir);
      try {
        const first = await gamePage(context);
        await openGame(first, deploy.url);
        await first.evaluate(() => navigator.serviceWorker.ready);
        const second = await gamePage(context);
        await second.goto(deploy.url);
        await second.waitForFunction(() => globalThis.parkPage && parkPage.secondCopy, { timeout: 30000 });
        deploy.deploy(v2.dir);
        // The new service worker installs, takes the pages and drops the old copy.
        await first.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
        await first.waitForFunction((v) => caches.keys().then((k) => k.includes(`idle-park-${v}`) && k.length === 1),
                                    { timeout: 30000, polling: 200 }, v2.version);
        await first.close();
        await second.bringToFront();
        await second.waitForFunction(() => parkPage.firstFrameMs !== null || parkPage.failed, { timeout: 60000 });
        const failed = await second.evaluate(() => parkPage.failed);
        const s = failed ? null : await waitFor(second, (st) => st.texts.some((x) => x.text === "$15K"), 10000);
        const build = await second.evaluate(() => parkPage.build);
        check("a tab waiting while a new build is deployed starts on its own build", !failed && s !== null && build === version,
              failed || `build ${build}`);
        await openGame(second, deploy.url);
        const next = await second.evaluate(() => parkPage.build);
        check("and its next start is on the new build", next === v2.version, `build ${next}`);
      } finally {
        deploy.close();
      }
    });

    // Returning players behind ordinary caching get the new build: a server
    // with max-age=600, and one that sends only Last-Modified (as
    // python3 -m http.server does; the files a day old).
    const kinds = [
      ["max-age=600", (info) => ({ "Cache-Control": "max-age=600", "Last-Modified": info.mtime.toUTCString() })],
      ["Last-Modified only", (info) => ({ "Last-Modified": info.mtime.toUTCString() })],
    ];
    const old = join(work, "v1-old");
    cpSync(bundleDir, old, { recursive: true });
    const dayAgo = new Date(Date.now() - 86400000);
    for (const f of readdirSync(old)) utimesSync(join(old, f), dayAgo, dayAgo);
    for (const [kind, caching] of kinds) {
      await inContext(`returning players get the new build (${kind})`, async (context) => {
        const cached = await site(old, caching);
        try {
          const page = await gamePage(context);
          await openGame(page, cached.url);
          await page.evaluate(() => navigator.serviceWorker.ready);
          cached.deploy(v2.dir);
          await openGame(page, cached.url);  // the old build, from its offline copy; the new worker installs
          await page.waitForFunction((v) => caches.keys().then((k) => k.includes(`idle-park-${v}`) && k.length === 1),
                                     { timeout: 30000, polling: 200 }, v2.version);
          await openGame(page, cached.url);
          const build = await page.evaluate(() => parkPage.build);
          check(`behind a server with ${kind}, a returning player gets the new build`, build === v2.version, `build ${build}`);
        } finally {
          cached.close();
        }
      });
    }

    // The same sources make the same bundle: a relink writes a new random
    // package id into park.js, which the bundle step replaces.
    const relinked = join(work, "relinked");
    cpSync(sourceDir, relinked, { recursive: true });
    const js = readFileSync(join(relinked, "park.js"), "utf8");
    writeFileSync(join(relinked, "park.js"), js.replace(/"package_uuid":\s*"[0-9a-f-]+"/, `"package_uuid":"${randomUUID()}"`));
    const again = finishBundle(relinked, join(work, "relinked-bundle"));
    const first = JSON.parse(readFileSync(join(bundleDir, "bundle.json"), "utf8"));
    check("the same sources make the same bundle and version", again.version === first.version &&
          JSON.stringify(again.names) === JSON.stringify(first.names), `${again.version} and ${first.version}`);
  } else {
    check("a new build while a tab waits, caching servers, the same bundle (needs the bundle's source folder)", false);
  }

  // tools/web --serve answers a request that is no path with 400, and goes on.
  {
    const child = spawn(process.execPath, [join(t.rootDir, "web/tools/serve.mjs"), bundleDir, "0"], { stdio: ["ignore", "pipe", "pipe"] });
    try {
      const port = await new Promise((resolve, reject) => {
        child.stdout.on("data", (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) resolve(Number(m[1])); });
        child.on("exit", () => reject(new Error("the server stopped")));
      });
      const status = (path) => new Promise((resolve) => {
        get({ host: "127.0.0.1", port, path }, (res) => { res.resume(); resolve(res.statusCode); }).on("error", (e) => resolve(e.code));
      });
      const bad = await status("/%E0%A4%A");
      const good = await status("/");
      check("tools/web --serve answers a bad request with 400 and serves on", bad === 400 && good === 200, `${bad}, then ${good}`);
    } finally {
      child.kill();
    }
  }

  // Two fingers: lifting the steering finger while another rests ends the
  // walk; a new touch starts a new one.
  await inContext("two fingers", async (context) => {
    const page = await gamePage(context);
    await openGame(page, main.url);
    await waitFor(page, (s) => /tap to start/i.test(s.texts.map((x) => x.text).join(" ")), 10000);
    await page.touchscreen.tap(195, 640);
    await sleep(500);
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const steer = { x: 195, y: 650, id: 1 }, rest = { x: 300, y: 250, id: 2 };
    const at = async () => (await state(page)).keeper.position;
    await touch("touchStart", [steer]);
    for (let i = 1; i <= 5; i++) { await touch("touchMove", [{ ...steer, y: 650 - 12 * i }]); await sleep(20); }
    await sleep(600);
    await touch("touchStart", [{ ...steer, y: 590 }, rest]);
    await sleep(200);
    await touch("touchEnd", [{ ...steer, y: 590 }]);  // the steering finger lifts; the other rests
    await sleep(300);
    const from = await at();
    await sleep(1000);
    const to = await at();
    const drift = Math.hypot(to[0] - from[0], to[2] - from[2]);
    await touch("touchEnd", [rest]);
    await touch("touchStart", [{ x: 195, y: 650, id: 3 }]);
    for (let i = 1; i <= 5; i++) { await touch("touchMove", [{ x: 195 - 12 * i, y: 650, id: 3 }]); await sleep(20); }
    await sleep(800);
    const walked = await at();
    await touch("touchEnd", [{ x: 135, y: 650, id: 3 }]);
    const moved = Math.hypot(walked[0] - to[0], walked[2] - to[2]);
    check("lifting the steering finger while another rests stops the keeper; a new touch walks", drift < 0.2 && moved > 0.5,
          `${drift.toFixed(2)} units after the lift, ${moved.toFixed(2)} with the new touch`);
  });

  main.close();
  rmSync(work, { recursive: true, force: true });
  console.log(`figure: saved-game checks ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

// Copies stay few and small while the park plays itself (the page that
// measures frame time; called after its run of `seconds`): at most one a
// second, a few KiB each, and no vibrations in the stored event table.
export async function checkCopies(t, page, seconds) {
  const { check, state } = t;
  const copies = await page.evaluate(() => ({ copies: parkStore.copies, bytes: parkStore.bytesCopied }));
  const s = await state(page);
  const haptics = s.events.filter((e) => e.kind === "haptic").length;
  const perMinute = (n) => (n * 60) / seconds;
  t.figures.copies = { perMinute: perMinute(copies.copies || 0), kibPerMinute: perMinute(copies.bytes || 0) / 1024 };
  console.log(`figure: copies to IndexedDB while playing: ${t.figures.copies.perMinute.toFixed(0)} a minute, ` +
              `${t.figures.copies.kibPerMinute.toFixed(0)} KiB a minute`);
  check("copies to IndexedDB stay few and small, and vibrations are not stored",
        copies.copies > 0 && copies.copies <= seconds + 2 && copies.bytes / copies.copies <= 48 * 1024 && haptics === 0,
        `${copies.copies} copies of ${((copies.bytes || 0) / Math.max(1, copies.copies) / 1024).toFixed(1)} KiB, ${haptics} vibrations stored`);
}
