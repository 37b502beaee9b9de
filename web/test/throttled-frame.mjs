// The park on a slow phone: the CPU slowed six times (DevTools'
// Emulation.setCPUThrottlingRate), the page plays a park grown by 7 and by 30
// minutes of autoplay, at real time, and the test measures each animation
// frame: the work inside the game's frame callback and the interval between
// frames. Targets: frame work <= 8 ms and intervals <= 20 ms at the 99th
// percentile (a frame never dropped at 60 Hz).
//
// The grown parks come from the desktop program (the same game) playing
// headless into a data folder; its settings file goes into the page's
// IndexedDB as a saved game before the page starts. Timings are reported
// against the figures recorded before this work, never asserted: these
// machines are shared and noisy.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// Recorded before the slow-phone work (the 7-minute park, 6x CPU).
export const BASELINE = { workP99Ms: 16.2, intervalP99Ms: 50 };
export const TARGET = { workP99Ms: 8, intervalP99Ms: 20 };
const THROTTLE = Number(process.env.PARK_CPU_THROTTLE || 6);
const WARM_UP_MS = 3000;   // the park settles (first copies, first layouts)
// Seconds of frames measured in each park (CI takes a shorter look).
const MEASURE_MS = 1000 * Number(process.env.PARK_THROTTLED_SECONDS || 20);

// Times every animation frame's callbacks (the game's frame) and the gaps
// between frames, from the first frame on; parkFrames.reset() starts over.
function timeFrames() {
  const work = [], intervals = [];
  let last = null;
  globalThis.parkFrames = {
    work, intervals,
    reset() { work.length = 0; intervals.length = 0; last = null; },
  };
  const request = globalThis.requestAnimationFrame.bind(globalThis);
  globalThis.requestAnimationFrame = (callback) => request((stamp) => {
    if (last !== null) intervals.push(stamp - last);
    last = stamp;
    const began = performance.now();
    try {
      callback(stamp);
    } finally {
      work.push(performance.now() - began);
    }
  });
}

const percentile = (values, p) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

// The settings file of a park after `seconds` of headless autoplay.
function grownPark(park, workDir, seconds) {
  const dataDir = mkdtempSync(join(workDir, `park-${seconds}s-`));
  const run = spawnSync(park, ["--headless", "--autoplay", "--seed", "1", "--seconds", String(seconds),
                               "--data-dir", dataDir, "--quiet"], { encoding: "utf8" });
  const file = join(dataDir, "settings.db");
  if (run.status !== 0 || !existsSync(file)) throw new Error(`the desktop park did not grow: ${run.stderr}`);
  if (existsSync(`${file}-wal`)) throw new Error("the desktop park left its write-ahead log behind");
  const bytes = readFileSync(file);
  rmSync(dataDir, { recursive: true, force: true });
  // The desktop keeps its settings file in WAL mode, which the browser's
  // SQLite (built without it) cannot open: a file closed cleanly holds all
  // of its pages, and its header's read and write versions set back to 1
  // make it the rollback-journal file the browser keeps.
  bytes[18] = 1;
  bytes[19] = 1;
  return bytes;
}

// Writes `bytes` as the saved game's settings file (a whole record, which
// the page reads as it reads older builds' saves).
const storeSave = (page, bytes) => page.evaluate((bytes) => new Promise((resolve, reject) => {
  const open = indexedDB.open("/save", 21);
  open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp");
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const tx = open.result.transaction("FILE_DATA", "readwrite");
    tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(bytes) },
                                     "/save/settings.db");
    tx.oncomplete = () => { open.result.close(); resolve(); };
    tx.onabort = () => reject(tx.error);
  };
}), [...bytes]);

async function measure(t, url, save, label) {
  const { browser, phone, openGame, sleep, state } = t;
  const context = await browser.createBrowserContext();
  try {
    const helper = await context.newPage();
    await helper.goto(`${url}manifest.webmanifest`);
    await storeSave(helper, save);
    await helper.close();
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    await page.setViewport(phone);
    await page.evaluateOnNewDocument(timeFrames);
    if (process.env.DBG) page.on("console", (m) => console.log("console:", m.text()));
    await openGame(page, `${url}?autoplay=1&seed=1`);
    const level = (await state(page)).level;
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    await sleep(WARM_UP_MS);
    await page.evaluate(() => parkFrames.reset());
    if (t.profile) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
    await sleep(MEASURE_MS);
    if (t.profile) {
      const { profile } = await cdp.send("Profiler.stop");
      writeFileSync(join(t.outDir, `throttled-${label.replace(/\W+/g, "-")}.cpuprofile`), JSON.stringify(profile));
    }
    const { work, intervals, copies } = await page.evaluate(
      () => ({ work: [...parkFrames.work], intervals: [...parkFrames.intervals], copies: parkStore.copies }));
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const out = {
      level, frames: work.length, copies,
      workMedianMs: percentile(work, 50), workP99Ms: percentile(work, 99), workMaxMs: Math.max(...work),
      intervalMedianMs: percentile(intervals, 50), intervalP99Ms: percentile(intervals, 99),
      intervalMaxMs: Math.max(...intervals),
    };
    const f = (x) => x.toFixed(1);
    console.log(`figure: ${THROTTLE}x CPU, park after ${label} (level ${level}), ${out.frames} frames: ` +
                `frame work p99 ${f(out.workP99Ms)} ms (target <= ${TARGET.workP99Ms}, before ${BASELINE.workP99Ms}), ` +
                `median ${f(out.workMedianMs)}, max ${f(out.workMaxMs)}; ` +
                `intervals p99 ${f(out.intervalP99Ms)} ms (target <= ${TARGET.intervalP99Ms}, before ${BASELINE.intervalP99Ms}), ` +
                `median ${f(out.intervalMedianMs)}, max ${f(out.intervalMaxMs)}`);
    return out;
  } finally {
    await context.close().catch(() => {});
  }
}

// Both grown parks, one after the other; figures.throttled holds them.
export async function runThrottledFrame(t, url) {
  const { check, figures, outDir, rootDir } = t;
  const park = join(rootDir, "build/release/park");
  if (!existsSync(park)) {
    console.log("throttled frame: skipped (no build/release/park to grow the parks with)");
    return;
  }
  const workDir = mkdtempSync(join(outDir, "throttled-"));
  figures.throttled = {};
  try {
    for (const [label, seconds] of [["7 minutes", 420], ["30 minutes", 1800]]) {
      try {
        const r = await measure(t, url, grownPark(park, workDir, seconds), label);
        figures.throttled[seconds] = r;
        check(`${THROTTLE}x CPU, park after ${label}: the park plays and is measured`,
              r.level > 1 && r.frames > 60, `level ${r.level}, ${r.frames} frames`);
      } catch (e) {
        check(`${THROTTLE}x CPU, park after ${label}: the park plays and is measured`, false, e.message);
      }
    }
  } finally {
    rmSync(workDir, { recursive: true, force: true });
  }
}

// On its own, with a CPU profile of each run for finding what a slow frame
// spends its time on (OUT_DIR/throttled-*.cpuprofile, opened in DevTools):
//   PARK_NPM_DIR=DIR node web/test/throttled-frame.mjs BUNDLE_DIR OUT_DIR
if (import.meta.url === `file://${process.argv[1]}`) {
  const { createRequire } = await import("node:module");
  const { mkdirSync } = await import("node:fs");
  const { resolve } = await import("node:path");
  const { serve } = await import("../tools/serve.mjs");
  const [bundleDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
  const npmDir = process.env.PARK_NPM_DIR;
  if (!bundleDir || !outDir || !npmDir) {
    console.error("usage: PARK_NPM_DIR=DIR node web/test/throttled-frame.mjs BUNDLE_DIR OUT_DIR");
    process.exit(2);
  }
  mkdirSync(outDir, { recursive: true });
  const puppeteer = createRequire(join(npmDir, "package.json"))("puppeteer-core");
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: process.env.PARK_CHROMIUM || "/usr/bin/chromium", headless: true,
    args: [...(root ? ["--no-sandbox"] : []), "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  const server = await serve(bundleDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  let passed = 0, failed = 0;
  const t = {
    browser, outDir, figures: {}, profile: process.env.PARK_PROFILE === "1",
    rootDir: resolve(new URL("../..", import.meta.url).pathname),
    phone: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
    check(name, ok, detail = "") {
      if (ok) passed++; else failed++;
      console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
    },
    async openGame(page, address) {
      await page.goto(address);
      await page.waitForFunction(() => globalThis.parkPage && (parkPage.firstFrameMs !== null || parkPage.failed),
                                 { timeout: 120000 });
      const text = await page.evaluate(() => parkPage.failed);
      if (text) throw new Error(`the page says: ${text}`);
    },
    state: (page) => page.evaluate(() => JSON.parse(UTF8ToString(_park_state_json()))),
  };
  try {
    await runThrottledFrame(t, url);
  } finally {
    await browser.close();
    server.close();
  }
  writeFileSync(join(outDir, "throttled.json"), JSON.stringify(t.figures, null, 1) + "\n");
  console.log(`throttled-frame: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
