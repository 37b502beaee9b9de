// Lighthouse's mobile performance score of the page's start-up: the bundle
// served compressed on 127.0.0.1, Debian's Chromium headless, Lighthouse's
// default mobile settings (a mid-range phone's screen, its simulated slow
// 4G link and 4x slower CPU). Prints the score and the total blocking time
// beside the figures before the bundle was cut and its target (0.9). The
// score is made of timings, which these shared machines make noisy: it is
// reported, never failed on; the tool fails only when Lighthouse cannot run.
//
//   PARK_NPM_DIR=DIR node web/test/lighthouse.mjs BUNDLE_DIR [OUT_DIR]
// OUT_DIR keeps the report (lighthouse.json).
import { createRequire } from "node:module";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { serve } from "../tools/serve.mjs";

const [bundleDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const npmDir = process.env.PARK_NPM_DIR;
if (!bundleDir || !npmDir) {
  console.error("usage: PARK_NPM_DIR=DIR node web/test/lighthouse.mjs BUNDLE_DIR [OUT_DIR]");
  process.exit(2);
}
const need = createRequire(join(npmDir, "package.json"));
const puppeteer = need("puppeteer-core");
const lighthouse = (await import(pathToFileURL(need.resolve("lighthouse")).href)).default;

const BEFORE = { performance: 0.66, blockingMs: 1230 };
const TARGET = { performance: 0.9 };
const root = process.getuid && process.getuid() === 0;
const profile = mkdtempSync(join(tmpdir(), "park-lighthouse-"));
const server = await serve(bundleDir, 0);
const browser = await puppeteer.launch({
  executablePath: process.env.PARK_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: [...(root ? ["--no-sandbox"] : []), "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--disable-background-networking", "--disable-component-update", "--no-first-run"],
});
let ok = false;
try {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const result = await lighthouse(url, { port, output: "json", logLevel: "error", onlyCategories: ["performance"] });
  const lhr = result.lhr;
  if (outDir) { mkdirSync(outDir, { recursive: true }); writeFileSync(join(outDir, "lighthouse.json"), result.report); }
  if (lhr.runtimeError) throw new Error(`${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
  const score = lhr.categories.performance.score;
  const tbt = lhr.audits["total-blocking-time"].numericValue;
  const fcp = lhr.audits["first-contentful-paint"].numericValue;
  const lcp = lhr.audits["largest-contentful-paint"].numericValue;
  console.log(`figure: Lighthouse mobile performance ${score} (target >= ${TARGET.performance}; before ${BEFORE.performance}), ` +
              `total blocking time ${Math.round(tbt)} ms (before ${BEFORE.blockingMs}), ` +
              `first contentful paint ${Math.round(fcp)} ms, largest ${Math.round(lcp)} ms`);
  ok = score !== null;
  console.log(`${ok ? "ok  " : "FAIL"} Lighthouse scores the page${score >= TARGET.performance ? "" : " (under its target)"}`);
} catch (e) {
  console.log(`FAIL Lighthouse runs (${e.message})`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
