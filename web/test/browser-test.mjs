// The browser test: headless Chromium (Debian's) with a phone's touch
// screen, driven through the DevTools protocol by puppeteer-core, plays the
// built page from a local server the way a player would:
//   a frame is drawn (many colours, the balance reads "$15K"), portrait at
//   the device pixel ratio; the music (the long piece) plays; a tap
//   dismisses the tutorial and sounds the tap; a drag moves the
//   keeper; a hidden page stands still; walking onto the first ride's zone
//   buys it (with its sound); after a reload the
//   ride is still built; with the network gone the page still starts from
//   its offline copy; a phone turned sideways shows a "turn your phone"
//   hint over the game's column; a second tab waits while the first plays and starts
//   with its progress once the first is closed.
// Then the figures: bundle size (raw and gzip), time from navigation to the
// first drawn frame, and frame time of the park playing itself in the page
// (and in the desktop window build, when build/release/park exists), and
// at 6x CPU in grown parks (throttled-frame.mjs).
//
// The saved game's checks under faults are in saves-test.mjs.
//
//   node web/test/browser-test.mjs BUNDLE_DIR OUT_DIR [SOURCE_DIR]
// SOURCE_DIR is the bundle's files before the bundle step (tools/web's
// build/web-deps/bundle), from which the saved-game checks make a second
// build. Screenshots and figures.json go to OUT_DIR. Ends with the line
// "browser-test: N passed, M failed"; exits 0 only when all passed.
import { createRequire } from "node:module";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { join, resolve } from "node:path";
import { serve } from "../tools/serve.mjs";
import { checkCopies, runSaveTests } from "./saves-test.mjs";
import { runThrottledFrame } from "./throttled-frame.mjs";

const [bundleDir, outDir, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
const npmDir = process.env.PARK_NPM_DIR;
if (!bundleDir || !outDir || !npmDir) {
  console.error("usage: PARK_NPM_DIR=DIR node web/test/browser-test.mjs BUNDLE_DIR OUT_DIR");
  process.exit(2);
}
const puppeteer = createRequire(join(npmDir, "package.json"))("puppeteer-core");
const rootDir = resolve(new URL("../..", import.meta.url).pathname);
rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Distinct colours of a screenshot (an 8-bit RGB or RGBA PNG).
function countColours(png) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), kind = png.toString("ascii", at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + len);
    if (kind === "IHDR") { width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9]; }
    if (kind === "IDAT") idat.push(data);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 0xff;
    }
    for (let x = 0; x < width; x++) colours.add((line[x * bpp] << 16) | (line[x * bpp + 1] << 8) | line[x * bpp + 2]);
    line.copy(prev);
  }
  return colours.size;
}

const root = process.getuid && process.getuid() === 0;
const profileDir = mkdtempSync(join(outDir, "profile-"));  // removed at the end
const launch = (userDataDir) => puppeteer.launch({
  executablePath: process.env.PARK_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir,
  args: [
    ...(root ? ["--no-sandbox"] : []),
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
  ],
});
const browser = await launch(profileDir);
const server = await serve(bundleDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const figures = {};
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Every sound the page starts, as the length of the clip its Web Audio
// source plays (seconds): what the game's OpenAL voices turn into.
const listenForSounds = (page) => page.evaluateOnNewDocument(() => {
  globalThis.parkSounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    if (this.buffer) globalThis.parkSounds.push(this.buffer.duration);
    return start.apply(this, args);
  };
});
// Every long task of the page (over 50 ms), from navigation on.
const listenForLongTasks = (page) => page.evaluateOnNewDocument(() => {
  globalThis.parkLongTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) parkLongTasks.push({ start: e.startTime, ms: e.duration });
  }).observe({ type: "longtask", buffered: true });
});
const soundsOf = (page, seconds) => page.evaluate(
  (s) => parkSounds.filter((d) => Math.abs(d - s) < 0.005).length, seconds);

async function openGame(page, address = url) {
  const started = Date.now();
  await page.goto(address);
  await page.waitForFunction(() => globalThis.parkPage && (parkPage.firstFrameMs !== null || parkPage.failed),
                             { timeout: 120000 });
  const failedText = await page.evaluate(() => parkPage.failed);
  if (failedText) throw new Error(`the page says: ${failedText}`);
  return { firstFrameMs: await page.evaluate(() => parkPage.firstFrameMs), wallMs: Date.now() - started };
}
// Every text a state read showed, for the glyph check at the end.
const shownTexts = new Set();
const state = async (page) => {
  const s = await page.evaluate(() => JSON.parse(UTF8ToString(_park_state_json())));
  for (const t of s.texts) shownTexts.add(t.text.replace(/<[^>]*>/g, ""));
  return s;
};
const hasText = (s, re) => s.texts.some((t) => re.test(t.text));
async function waitFor(page, predicate, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const s = await state(page);
    if (predicate(s)) return s;
    if (Date.now() > until) return null;
    await sleep(100);
  }
}
const keeper = (s) => s.keeper.position;
const flat = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
// What the saved-game checks (saves-test.mjs) share with this file.
const tests = { browser, launch, check, sleep, phone, openGame, state, waitFor, figures, bundleDir, sourceDir, outDir, rootDir };

// A phone turned sideways: the game keeps its portrait column and a short
// hint over it asks for the phone upright; upright again, the hint goes.
async function checkLandscapeHint(page) {
  const hint = () => page.evaluate(() => {
    const el = document.getElementById("turn");
    const box = el.getBoundingClientRect(), canvas = document.getElementById("canvas").getBoundingClientRect();
    return { shown: getComputedStyle(el).display !== "none" && box.height > 0, text: el.textContent,
             inColumn: box.left >= canvas.left - 1 && box.right <= canvas.right + 1, column: canvas.width };
  });
  await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: true });
  await sleep(500);
  const sideways = await hint();
  await page.screenshot({ path: join(outDir, "08-landscape.png") });
  check("landscape: a 'turn your phone' hint over the game's column",
        sideways.shown && /turn your phone/i.test(sideways.text) && sideways.inColumn,
        `column ${Math.round(sideways.column)} px, ${JSON.stringify(sideways)}`);
  await page.setViewport(phone);
  await sleep(300);
  check("portrait: no hint", !(await hint()).shown);
}

// ---- Bundle and start-up: the first visit on a slow mobile link ----
// Behind a server of its own that plays the link (Chromium's own network
// emulation does not slow the service worker): a fresh profile's first
// visit (cold), then the same profile again from its offline copy (warm).
const SLOW_LINK = { bitsPerSecond: 1.6e6, roundTripMs: 150 };
async function firstVisitOnASlowLink() {
  const slow = await serve(bundleDir, 0, "127.0.0.1", { link: SLOW_LINK });
  const slowUrl = `http://127.0.0.1:${slow.address().port}/`;
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(phone);
    await listenForLongTasks(page);
    figures.slowLink = { coldMs: Math.round((await openGame(page, slowUrl)).firstFrameMs) };
    figures.slowLink.coldLongTasks = await page.evaluate(() => parkLongTasks.filter((t) => t.start < parkPage.firstFrameMs));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();
    const again = await context.newPage();
    await again.setViewport(phone);
    figures.slowLink.warmMs = Math.round((await openGame(again, slowUrl)).firstFrameMs);
    await again.close();
  } finally {
    await context.close();
    slow.close();
  }
}

try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
  await page.setViewport(phone);
  await listenForSounds(page);
  await listenForLongTasks(page);
  const opened = await openGame(page);
  figures.firstFrameMs = Math.round(opened.firstFrameMs);
  figures.startLongTasks = await page.evaluate(() => parkLongTasks.filter((t) => t.start < parkPage.firstFrameMs));

  // A frame is drawn.
  let s = await waitFor(page, (st) => hasText(st, /^\$15K$/), 10000);
  check('the balance reads "$15K"', s !== null);
  const shot = await page.screenshot({ path: join(outDir, "01-first-frame.png") });
  const colours = countColours(Buffer.from(shot));
  check("a frame is drawn", colours >= 200, `${colours} colours`);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check("portrait at the device pixel ratio", size[0] === 780 && size[1] === 1688, `${size[0]} x ${size[1]}`);
  // The music's six sections of 8 s, synthesised in the page.
  check("the music plays", await soundsOf(page, 48) >= 1,
        `${(await page.evaluate(() => parkSounds.map((d) => d.toFixed(2)))).join(", ")}`);

  // A tap dismisses the tutorial.
  s = await waitFor(page, (st) => hasText(st, /tap to start/i), 10000);
  check("the tutorial shows", s !== null);
  await page.screenshot({ path: join(outDir, "02-tutorial.png") });
  await page.touchscreen.tap(195, 640);
  s = await waitFor(page, (st) => !hasText(st, /tap to start/i), 5000);
  check("a tap dismisses the tutorial", s !== null);
  check("the tap sounds", await soundsOf(page, 0.07) === 1);

  // A drag moves the keeper: one to the left and one upwards, which also
  // tells how the screen's directions lie in the park.
  async function drag(dx, dy, ms) {
    const from = keeper(await state(page));
    await page.touchscreen.touchStart(195, 650);
    for (let i = 1; i <= 5; i++) { await page.touchscreen.touchMove(195 + dx * i / 5, 650 + dy * i / 5); await sleep(20); }
    await sleep(ms);
    await page.touchscreen.touchEnd();
    await sleep(200);
    const to = keeper(await state(page));
    return [to[0] - from[0], to[2] - from[2]];
  }
  const left = await drag(-70, 0, 900);
  check("a drag moves the keeper", Math.hypot(...left) > 0.5, `${Math.hypot(...left).toFixed(2)} units`);
  await page.screenshot({ path: join(outDir, "03-dragged.png") });
  const up = await drag(0, -70, 900);
  // World (x, z) per unit of screen (right, down): columns from the two drags.
  const norm = (v) => { const l = Math.hypot(...v) || 1; return [v[0] / l, v[1] / l]; };
  const [rx, rz] = norm(left).map((c) => -c), [dxz, dzz] = norm(up).map((c) => -c);
  const det = rx * dzz - dxz * rz;

  // Hidden, the game stands still (and is silent); shown, it goes on.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const hiddenAt = (await state(page)).simulatedSeconds;
  await sleep(1000);
  const hiddenLater = (await state(page)).simulatedSeconds;
  await setHidden(false);
  await sleep(1000);
  const shownLater = (await state(page)).simulatedSeconds;
  check("a hidden page stands still and goes on when shown", hiddenLater === hiddenAt && shownLater > hiddenLater,
        `${hiddenAt.toFixed(2)} s, ${hiddenLater.toFixed(2)} s hidden, ${shownLater.toFixed(2)} s shown`);

  // Buying the first ride: the cheapest build zone on show (the tutorial
  // points at it), walked onto and stood in.
  s = await state(page);
  const dollars = (t) => {
    const m = /^\$([\d.]+)([KM]?)$/.exec(t);
    return m ? Number(m[1]) * (m[2] === "K" ? 1e3 : m[2] === "M" ? 1e6 : 1) : Infinity;
  };
  const offers = s.texts.filter((t) => /\/OperationBuild\/Cost$/.test(t.path))
    .sort((a, b) => dollars(a.text) - dollars(b.text));
  const zonePath = offers.length ? offers[0].path.replace(/\/Cost$/, "") : "";
  const rideName = zonePath.split("/").slice(-2, -1)[0];
  const zone = zonePath ? await page.evaluate(
    (p) => JSON.parse(Module.ccall("park_object_position", "string", ["string"], [p])), zonePath) : null;
  check("the first ride's build zone is found", zone !== null, `${rideName} for ${offers.length ? offers[0].text : "?"}`);
  const built = (st) => st.stations.some((r) => r.name === rideName && r.isBuilt);
  let down = false;
  const until = Date.now() + 60000;
  while (zone && Date.now() < until && !built(s)) {
    const k = keeper(s);
    const want = [zone[0] - k[0], zone[2] - k[2]];
    if (Math.hypot(...want) < 0.4) {
      if (down) { await page.touchscreen.touchEnd(); down = false; }
    } else {
      // Screen direction whose walk goes the way we want.
      const sx = (dzz * want[0] - dxz * want[1]) / det, sy = (-rz * want[0] + rx * want[1]) / det;
      const l = Math.hypot(sx, sy) || 1;
      if (!down) { await page.touchscreen.touchStart(195, 650); down = true; }
      await page.touchscreen.touchMove(195 + 60 * sx / l, 650 + 60 * sy / l);
    }
    await sleep(100);
    s = await state(page);
  }
  if (down) await page.touchscreen.touchEnd();
  s = await waitFor(page, built, 5000);
  check("buying the first ride works", s !== null && s.level === 2, s ? `level ${s.level}` : "not built");
  check("the purchase sounds", await soundsOf(page, 0.8) === 1);
  await sleep(1500);
  await page.screenshot({ path: join(outDir, "04-first-ride.png") });

  // Saves are kept: wait for the copy to IndexedDB, then reload.
  const kept = await page.waitForFunction(
    () => parkStore.durable >= _park_saves_made() && parkStore.durable > 0 && !parkStore.busy,
    { timeout: 10000 }).then(() => true, () => false);
  check("the save reaches the browser's storage", kept);
  await openGame(page);
  s = await waitFor(page, built, 10000);
  check("after a reload the ride is still built", s !== null);
  await page.screenshot({ path: join(outDir, "05-after-reload.png") });
  figures.firstFrameReloadMs = Math.round(await page.evaluate(() => parkPage.firstFrameMs));
  await checkLandscapeHint(page);

  // Offline: the service worker serves the page from its copy.
  const offline = await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.setOfflineMode(true);
  let offlineOk = false;
  try { await openGame(page); offlineOk = offline; } catch (e) { console.log(`offline: ${e.message}`); }
  check("with the network gone the page starts from its offline copy", offlineOk);
  await page.setOfflineMode(false);

  // A second tab is a second copy: it says so and waits, and once the
  // first tab is closed it starts with the progress the first one saved.
  const second = await browser.newPage();
  await second.setViewport(phone);
  await second.goto(url);
  const waiting = await second.waitForFunction(
    () => globalThis.parkPage && parkPage.secondCopy && !document.getElementById("notice").hidden,
    { timeout: 30000 }).then(() => true, () => false);
  const started = await second.evaluate(() => parkPage.firstFrameMs !== null);
  check("a second tab says the game is open elsewhere and waits", waiting && !started);
  await second.screenshot({ path: join(outDir, "06-second-tab.png") });
  await page.close();
  await second.waitForFunction(() => parkPage.firstFrameMs !== null, { timeout: 60000 });
  s = await waitFor(second, built, 10000);
  check("the first tab closed, the second starts with its saved progress", s !== null);
  await second.close();

  await firstVisitOnASlowLink();

  // Frame time of the park playing itself, 30 s at 540 x 960.
  const bench = await browser.newPage();
  await bench.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  await bench.evaluateOnNewDocument(() => indexedDB.deleteDatabase("/save"));
  await openGame(bench, `${url}?autoplay=1&seed=1`);
  await sleep(30000);
  const report = await bench.evaluate(() => JSON.parse(UTF8ToString(_park_report_json())));
  figures.page = { frames: report.frames, ...report.cpuMsPerFrame };
  await checkCopies(tests, bench, 30);
  await bench.screenshot({ path: join(outDir, "07-autoplay.png") });
  await bench.close();
  await runSaveTests(tests);

  // A slow phone: frame work and intervals at 6x CPU in parks grown by 7
  // and 30 minutes of autoplay (throttled-frame.mjs).
  await runThrottledFrame(tests, url);

  // A recorded run exported through the page's button replays on the
  // desktop to the page's own final state hash.
  const recorded = await browser.newPage();
  const downloads = mkdtempSync(join(outDir, "recording-"));
  const cdp = await recorded.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await recorded.evaluateOnNewDocument(() => indexedDB.deleteDatabase("/save"));
  await openGame(recorded, `${url}?autoplay=1&seed=7&now=1700000000&record=1`);
  // Ten simulated seconds of the park playing itself, then the button.
  await recorded.waitForFunction(() => JSON.parse(UTF8ToString(_park_report_json())).frames >= 600,
                                 { timeout: 60000 });
  await recorded.click("#export-recording");
  const file = join(downloads, "park-recording.txt");
  for (let i = 0; i < 100 && !existsSync(file); ++i) await sleep(100);
  await recorded.close();
  const text = existsSync(file) ? readFileSync(file, "utf8") : "";
  const end = /^end (\d+) ([0-9a-f]{16})$/m.exec(text);
  check("the page's Export recording saves the run, closed by its frame count and state hash", end !== null,
        `${text.length} bytes`);
  const desktop = join(rootDir, "build/release/park");
  if (end && existsSync(desktop)) {
    const replayDir = mkdtempSync(join(outDir, "replay-"));
    const replay = spawnSync(desktop, ["--replay", file, "--headless", "--quiet", "--data-dir", replayDir,
                                       "--scene", join(rootDir, "assets/scenes/park.json")],
                             { env: { ...process.env, XDG_DATA_HOME: replayDir }, encoding: "utf8" });
    const final = /state hash: ([0-9a-f]{16})/.exec(replay.stdout || "");
    check("the page's recording replays on the desktop to the page's final state hash",
          replay.status === 0 && final !== null && final[1] === end[2],
          `page ${end[2]} at frame ${end[1]}, desktop ${final ? final[1] : (replay.stderr || "").slice(0, 200)}`);
  }
} catch (e) {
  check("the page plays", false, e.message);
} finally {
  await browser.close();
  server.close();
  rmSync(profileDir, { recursive: true, force: true });
}

// The same run in the desktop window build, on SDL's offscreen driver.
const park = join(rootDir, "build/release/park");
if (existsSync(park)) {
  const dataDir = mkdtempSync(join(outDir, "native-"));
  const reportFile = join(dataDir, "report.json");
  const run = spawnSync(park, ["--autoplay", "--seed", "1", "--seconds", "30", "--data-dir", dataDir,
                               "--report", reportFile],
                        { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
                          encoding: "utf8" });
  if (run.status === 0 && existsSync(reportFile)) {
    const r = JSON.parse(readFileSync(reportFile, "utf8"));
    figures.native = { frames: r.frames, ...r.cpuMsPerFrame };
  } else {
    console.log(`native window run failed: ${run.stderr}`);
  }
}
// ---- Bundle and start-up figures ----
// Today's figures before the bundle was cut, kept to print beside the new.
const BEFORE = { rawMB: 6.09, gzipMB: 2.13, brotliMB: 1.54, slowColdBrotliMs: 8800, slowColdPlainMs: 31700,
                 lighthouseBlockingMs: 1230, lighthousePerformance: 0.66 };
const TARGET = { brotliMB: 1.0, gzipMB: 1.4, slowColdMs: 5000, slowWarmMs: 500, longTaskMs: 200 };
// Each served file, raw and as the .br and .gz tools/web wrote beside it.
figures.bundle = {};
let raw = 0, gz = 0, br = 0;
const served = readdirSync(bundleDir).filter((f) => !/\.(br|gz)$/.test(f));
const uncompressed = served.filter((f) => !existsSync(join(bundleDir, `${f}.br`)) || !existsSync(join(bundleDir, `${f}.gz`)));
check("every file of the bundle has its .br and .gz beside it", uncompressed.length === 0, uncompressed.join(", "));
for (const f of served) {
  const size = (name) => (existsSync(name) ? readFileSync(name).length : 0);
  const entry = { raw: size(join(bundleDir, f)), gzip: size(join(bundleDir, `${f}.gz`)), brotli: size(join(bundleDir, `${f}.br`)) };
  figures.bundle[f] = entry;
  raw += entry.raw; gz += entry.gzip; br += entry.brotli;
}
figures.bundleTotal = { raw, gzip: gz, brotli: br };
const mb = (n) => (n / 1048576).toFixed(2);
check(`bundle <= ${TARGET.brotliMB} MB brotli`, br <= TARGET.brotliMB * 1048576, `${mb(br)} MB`);
check(`bundle <= ${TARGET.gzipMB} MB gzip`, gz <= TARGET.gzipMB * 1048576, `${mb(gz)} MB`);

// Every text the page showed (each state the test read) is drawn from the
// characters the cut fonts hold (tools/font-subset's glyphs.txt).
const glyphsFile = sourceDir && join(sourceDir, "..", "fonts", "glyphs.txt");
if (glyphsFile && existsSync(glyphsFile)) {
  const held = new Set(readFileSync(glyphsFile, "utf8").split("\n").filter(Boolean).map((l) => parseInt(l.slice(2), 16)));
  const lacking = new Set();
  for (const text of shownTexts)
    for (const ch of text) if (ch.codePointAt(0) >= 0x20 && !held.has(ch.codePointAt(0))) lacking.add(`U+${ch.codePointAt(0).toString(16).toUpperCase()} in "${text}"`);
  check("every text the page showed is held by the cut fonts", lacking.size === 0 && shownTexts.size > 20,
        `${shownTexts.size} texts${lacking.size ? `; missing ${[...lacking].slice(0, 5).join(", ")}` : ""}`);
}
const longOnes = (tasks) => (tasks || []).filter((t) => t.ms > TARGET.longTaskMs);
if (figures.startLongTasks) {
  const long = longOnes(figures.startLongTasks);
  check(`no task over ${TARGET.longTaskMs} ms between navigation and the first frame`, long.length === 0,
        `${figures.startLongTasks.length} over 50 ms, longest ${Math.round(Math.max(0, ...figures.startLongTasks.map((t) => t.ms)))} ms` +
        (long.length ? `; over ${TARGET.longTaskMs} ms at ${long.map((t) => `${Math.round(t.start)} ms (${Math.round(t.ms)} ms)`).join(", ")}` : ""));
}
writeFileSync(join(outDir, "figures.json"), JSON.stringify(figures, null, 1) + "\n");
console.log(`figure: bundle ${mb(raw)} MB raw, ${mb(gz)} MB gzip (target <= ${TARGET.gzipMB}), ${mb(br)} MB brotli (target <= ${TARGET.brotliMB}) (before: ${BEFORE.rawMB} raw, ${BEFORE.gzipMB} gzip, ${BEFORE.brotliMB} brotli)`);
if (figures.slowLink) {
  console.log(`figure: first drawn frame on the slow link (${SLOW_LINK.bitsPerSecond / 1e6} Mbps, ${SLOW_LINK.roundTripMs} ms), cold ${figures.slowLink.coldMs} ms (target <= ${TARGET.slowColdMs}; before ${BEFORE.slowColdBrotliMs} brotli, ${BEFORE.slowColdPlainMs} uncompressed), warm ${figures.slowLink.warmMs} ms (target <= ${TARGET.slowWarmMs})`);
  console.log(`figure: tasks over ${TARGET.longTaskMs} ms before the first frame on the slow link: ${longOnes(figures.slowLink.coldLongTasks).length}`);
}
const hashed = JSON.parse(readFileSync(join(bundleDir, "bundle.json"), "utf8")).names || {};
for (const f of ["park.wasm", "park.data", "park.js"]) {
  const name = hashed[f] || f;
  if (figures.bundle[name]) console.log(`figure:   ${name} ${mb(figures.bundle[name].raw)} MB raw, ${mb(figures.bundle[name].gzip)} MB gzip`);
}
if (figures.firstFrameMs !== undefined) console.log(`figure: navigation to first drawn frame ${figures.firstFrameMs} ms (after a reload ${figures.firstFrameReloadMs} ms)`);
const ms = (x) => (x === undefined ? "?" : x.toFixed(2));
if (figures.page) console.log(`figure: page frame work, park on autoplay: median ${ms(figures.page.median)} ms, p99 ${ms(figures.page.p99)} ms over ${figures.page.frames} frames`);
if (figures.native) {
  console.log(`figure: window build, same run: median ${ms(figures.native.median)} ms, p99 ${ms(figures.native.p99)} ms over ${figures.native.frames} frames`);
  if (figures.page) console.log(`figure: page / window: median ${(figures.page.median / figures.native.median).toFixed(2)}x, p99 ${(figures.page.p99 / figures.native.p99).toFixed(2)}x`);
}
console.log(`browser-test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
