// The page around the game: the loading screen (with the bytes of the
// build's files as they arrive), the offline cache, the saved game in
// IndexedDB (park-store.js), the one-copy rule, and the start of the
// program with the page's arguments.
//
// Every file of one start comes from one build: the bundle step names each
// file after a hash of its bytes (BUILD below), and the page fetches all of
// them before it waits for its turn, so a build deployed while a tab waits
// (and the service worker that comes with it) changes nothing for that tab.
//
// Query arguments (for the browser test and measurements): autoplay=1
// plays by itself, seed=N fixes the random seed, now=UNIX_SECONDS sets the
// calendar, hash-every=N prints the game's state hash every N frames
// ("hash FRAME HEX" on the console, as --hash-every does), and record=1
// records the run for the desktop's --replay, offered by the "Export
// recording" button. With hash-every or record the page plays 1/60 s frames
// on the simulated clock, as the headless program does, so the two agree.
import { SaveFolder } from "./park-store.js";

// This build's files, with their sizes; the bundle step
// (web/tools/finish-bundle.mjs) writes the hashed names and the version.
const BUILD = { version: "unbundled", files: {} };
const file = (name) => (BUILD.files[name] ? BUILD.files[name].name : name);

const bar = document.querySelector("#bar div");
const statusText = document.getElementById("status");
const loading = document.getElementById("loading");
const notice = document.getElementById("notice");

function setStatus(text) { statusText.textContent = text; }
function showNotice(text) {
  notice.querySelector("span").textContent = text;
  notice.hidden = false;
}

// The page's own figures and hooks, read by the game and the browser test.
const page = globalThis.parkPage = {
  build: BUILD.version,
  firstFrameMs: null,   // ms from navigation to the first drawn frame
  secondCopy: false,     // waiting while another tab plays
  failed: null,
  savesAtStart: null,    // the saved game's save count when the game started
  firstFrame() {
    page.firstFrameMs = performance.now();
    page.savesAtStart = Module._park_saves_made();
    loading.hidden = true;
    tellGame();
    offlineCopy();
  },
};

// The run's recording, in the desktop's --record format ("" when the page
// was not opened with record=1); the button saves it as a file.
page.exportRecording = () => (globalThis.Module && Module._park_recording_text
  ? UTF8ToString(Module._park_recording_text()) : "");
const exportButton = document.getElementById("export-recording");
exportButton.addEventListener("click", () => {
  const text = page.exportRecording();
  if (!text) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  link.download = "park-recording.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

function fail(text) {
  page.failed = text;
  setStatus(text);
  bar.style.background = "#c0392b";
}

// What the page says of the saved game; the game shows the line for it (the
// numbers are the game's SaveNotice::PageState).
const SaveState = {
  saving: 0, damagedKeptAside: 1, storageBlocked: 2, unreadable: 3, storageFull: 4, storageCleared: 5,
  copiesFailing: 6,
};
let damagedKeptAside = false;
function tellGame() {
  if (page.firstFrameMs === null || !globalThis.Module || !Module._park_page_save_state) return;
  if (damagedKeptAside) Module._park_page_save_state(SaveState.damagedKeptAside);
  damagedKeptAside = false;
  Module._park_page_save_state(store.state);
}

// Saves reach IndexedDB one copy at a time; a save is kept once the copy
// that started after it has completed (parkStore.durable >= its number).
// Copies come at most once a second while the game plays, and at once when
// the page is hidden or closed; a copy that fails is tried again with the
// next save or when the page is hidden, not in a loop.
const COPY_EVERY_MS = 1000;
const COPY_GIVE_UP_MS = 15000;  // a copy that has not settled by then counts as failed
let folder = null;               // null: progress lives in memory only
const store = globalThis.parkStore = {
  requested: 0, durable: 0, busy: false, errors: 0, copies: 0, bytesCopied: 0, lastError: null,
  state: SaveState.saving,
  sync(saves) {
    store.requested = Math.max(store.requested, saves);
    schedule();
  },
};
let again = false, lastCopyAt = -Infinity, timer = null, failuresInARow = 0;

function setState(state) {
  if (store.state === state) return;
  store.state = state;
  tellGame();
}

function schedule(now = false) {
  if (!folder || store.durable >= store.requested) return;
  if (store.busy) { again = true; return; }
  const wait = now || document.hidden ? 0 : lastCopyAt + COPY_EVERY_MS - performance.now();
  if (wait > 0) {
    if (timer === null) timer = setTimeout(() => { timer = null; schedule(); }, wait);
    return;
  }
  copy();
}

// The store's files in /save now (its settings file, its journal, and the
// damaged files it moved aside; not the program's log or lock file, which
// mean nothing to a later start): path -> {mode, bytes}.
const STORE_FILE = "settings.db";
function saveFiles() {
  const files = new Map();
  for (const name of FS.readdir("/save")) {
    if (!name.startsWith(STORE_FILE)) continue;
    const path = `/save/${name}`;
    const { mode } = FS.stat(path);
    if (FS.isFile(mode)) files.set(path, { mode, bytes: FS.readFile(path) });
  }
  return files;
}

async function copy() {
  store.busy = true;
  lastCopyAt = performance.now();
  const target = store.requested;
  let giveUp = null;
  try {
    const copied = folder.copy(saveFiles());
    copied.catch(() => {});  // a copy that lost the race below may still fail
    const late = new Promise((_, reject) => {
      giveUp = setTimeout(() => reject(new DOMException("the copy did not finish", "TimeoutError")), COPY_GIVE_UP_MS);
    });
    store.bytesCopied += await Promise.race([copied, late]);
    store.copies++;
    store.durable = Math.max(store.durable, target);
    failuresInARow = 0;
    setState(SaveState.saving);
  } catch (e) {
    store.errors++;
    failuresInARow++;
    store.lastError = e.name;
    console.warn("park: saved progress could not be copied to the browser's storage:", e.name, e.message);
    if (e.name === "TimeoutError") {
      folder.copied = null;  // the copy may still land: the next one writes every file whole
    }
    if (e.name === "InvalidStateError") {
      // The browser closed the database: the site's data was cleared, or
      // the connection was lost. Only a database still there is written.
      if (!(await folder.reconnect())) {
        console.warn("park: the site's stored data was cleared; saving stops");
        folder.close();
        folder = null;
        setState(SaveState.storageCleared);
      }
    } else if (e.name === "QuotaExceededError") {
      setState(SaveState.storageFull);
    } else if (failuresInARow >= 2) {
      setState(SaveState.copiesFailing);
    }
  } finally {
    clearTimeout(giveUp);
    store.busy = false;
  }
  if (again) {
    again = false;
    schedule();
  }
}
// A page being hidden or closed copies at once (the browser may still end
// it before the copy completes: only copies that completed count).
document.addEventListener("visibilitychange", () => { if (document.hidden) schedule(true); });
addEventListener("pagehide", () => schedule(true));

// The saved game, before the program starts: read, retried a few times
// when reading fails (a database that cannot be opened once, say).
const READ_TRIES = 3;
async function readSavedGame() {
  for (let attempt = 1; ; attempt++) {
    const candidate = new SaveFolder();
    try {
      await candidate.open();
      const read = await candidate.read();
      return { folder: candidate, ...read };
    } catch (e) {
      candidate.close();
      console.warn(`park: the saved game could not be read (try ${attempt} of ${READ_TRIES}):`, e.name, e.message);
      if (attempt === READ_TRIES) throw e;
      await new Promise((r) => setTimeout(r, 200 * attempt));
    }
  }
}

// Downloads with progress over the whole bundle. A .wasm file comes back
// compiled (a WebAssembly.Module) where the browser compiles as it
// downloads, and as bytes elsewhere.
async function fetchAll(names) {
  const total = names.reduce((sum, name) => sum + (BUILD.files[name] ? BUILD.files[name].size : 0), 0);
  let loaded = 0;
  const show = () => {
    const fraction = total ? Math.min(1, loaded / total) : 0;
    bar.style.width = `${Math.round(fraction * 100)}%`;
    setStatus(`Loading… ${(loaded / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`);
  };
  show();
  return Promise.all(names.map(async (name) => {
    const response = await fetch(file(name));
    if (!response.ok) {
      const e = new Error(`${file(name)}: ${response.status} ${response.statusText}`);
      e.gone = response.status === 404;
      throw e;
    }
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, out) { loaded += chunk.length; show(); out.enqueue(chunk); },
    }));
    // The program's code compiles while it downloads (and while the rest
    // does): the compiler takes the bytes as they come.
    if (name.endsWith(".wasm") && WebAssembly.compileStreaming)
      return WebAssembly.compileStreaming(new Response(counted, { headers: { "Content-Type": "application/wasm" } }));
    const reader = counted.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
    }
    const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes;
  }));
}

// One copy of the game at a time, as on a desktop (where a second copy on
// the same data directory stops before it touches anything): a second tab
// of the page says so and waits, and starts by itself once the first one is
// closed, so two copies never save over each other. The lock is held for as
// long as the page lives. Resolves true when it is held, false when it is
// not free (ifAvailable), and rejects when the browser refuses it (site
// data blocked: SecurityError) or the wait was called off (AbortError).
const LOCK = "idle-park-saved-progress";
function takeSaveLock(options) {
  return new Promise((resolve, reject) => {
    navigator.locks.request(LOCK, options, (lock) => {
      resolve(lock !== null);
      return lock ? new Promise(() => {}) : undefined;
    }).catch(reject);
  });
}

// A waiting tab queues for the lock only while it is shown: the tab the
// player looks at gets the game, never one in the background (a reload of
// the playing tab hands the game back to that tab, not to a hidden one).
async function waitForTurn() {
  for (;;) {
    if (document.hidden) {
      await new Promise((resolve) => {
        const shown = () => {
          if (document.hidden) return;
          document.removeEventListener("visibilitychange", shown);
          resolve();
        };
        document.addEventListener("visibilitychange", shown);
      });
      continue;
    }
    const leave = new AbortController();
    const hidden = () => { if (document.hidden) leave.abort(); };
    document.addEventListener("visibilitychange", hidden);
    try {
      if (await takeSaveLock({ signal: leave.signal })) return;
    } catch (e) {
      if (e.name !== "AbortError") throw e;
    } finally {
      document.removeEventListener("visibilitychange", hidden);
    }
  }
}

// How the saved game is kept this time: in IndexedDB (folder set, files
// read), or in memory only (the browser blocks the site's storage, or what
// is stored cannot be read and is left alone).
async function takeTurnAndReadSaves() {
  if (!navigator.locks) return readSavedGame();
  let free;
  try {
    free = await takeSaveLock({ ifAvailable: true });
  } catch (e) {
    // The browser keeps no data for this site (no lock, no IndexedDB): play
    // from memory, and say so.
    console.warn("park: the browser refuses this site's storage:", e.name, e.message);
    setState(SaveState.storageBlocked);
    return null;
  }
  if (!free) {
    page.secondCopy = true;
    setStatus("Waiting for the other tab…");
    showNotice("Idle Park is already open in another tab: close it first, and this one starts.");
    await waitForTurn();
    page.secondCopy = false;
    notice.hidden = true;
  }
  return readSavedGame();
}

// The offline copy (sw.js) is asked for once the first frame is drawn: its
// install fetches the whole bundle, which on a first visit over a slow link
// would share the link with the page's own downloads.
function offlineCopy() {
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("park: no offline copy:", e));
  }
}

async function start() {
  // A browser without WebGL 2 is told before it downloads the game. (One
  // whose WebGL 2 gives no context hears it from the program, which makes
  // the page's one context: a trial context here would cost a long task.)
  if (!globalThis.WebGL2RenderingContext) {
    fail("This browser cannot draw the park (it has no WebGL 2).");
    return;
  }
  // Every file first, then the wait for the one-copy lock.
  let gameJs, gameWasm, gameData;
  try {
    [gameJs, gameWasm, gameData] = await fetchAll(["park.js", "park.wasm", "park.data"]);
  } catch (e) {
    // A file of this build gone from the server (a newer build replaced it
    // since this page came): start again on that one (index.html).
    if (e.gone && globalThis.parkScriptMissing && parkScriptMissing()) return;
    throw e;
  }
  setStatus("Starting…");
  // A module compiled while it downloaded, instantiated with the program's
  // imports (emscripten's instantiateWasm hook; the exports come later).
  const instantiate = (module, imports, receive) => {
    WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
                                                 (e) => fail(`The game could not be loaded: ${e.message}`));
    return {};
  };
  const script = (bytes) => URL.createObjectURL(new Blob([bytes], { type: "text/javascript" }));

  let saves = null;
  try {
    saves = await takeTurnAndReadSaves();
  } catch (e) {
    // Read again and again without success: what is stored is left alone,
    // and the game plays from memory.
    setState(SaveState.unreadable);
  }
  // Ask the browser to keep the saved progress under storage pressure
  // (installed pages usually get it; a refusal changes nothing else).
  if (saves && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  if (saves) {
    folder = saves.folder;
    if (saves.damaged.length) {
      console.warn("park: stored records that are no file were kept aside:", saves.damaged.join(", "));
      damagedKeptAside = true;
    }
  }

  const query = new URLSearchParams(location.search);
  const args = saves ? ["--data-dir", "/save"] : ["--memory-store"];
  if (query.get("autoplay") === "1") args.push("--autoplay");
  // Only whole numbers reach the program's arguments: the query is whatever
  // the address bar holds.
  const whole = (name) => query.has(name) && /^[0-9]{1,12}$/.test(query.get(name));
  if (whole("seed")) args.push("--seed", query.get("seed"));
  if (whole("now")) args.push("--now", query.get("now"));
  if (whole("hash-every")) args.push("--hash-every", query.get("hash-every"));
  if (query.get("record") === "1") {
    args.push("--record", "/park-recording.txt");
    exportButton.hidden = false;
  }

  globalThis.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    ...(gameWasm instanceof WebAssembly.Module
      ? { instantiateWasm: (imports, receive) => instantiate(gameWasm, imports, receive) }
      : { wasmBinary: gameWasm.buffer }),
    getPreloadedPackage: () => gameData.buffer,
    preRun: [() => {
      // The saved game, read before main().
      FS.mkdir("/save");
      if (!saves) return;
      for (const [path, { mode, bytes }] of saves.files) {
        FS.writeFile(path, bytes);
        FS.chmod(path, mode & 0o777);
      }
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // The program's own refusal to start ("park: ...") is the page's answer.
      if (page.firstFrameMs === null && text.startsWith("park:")) fail(text);
    },
    onAbort: (what) => fail(`The game stopped: ${what}`),
  };
  const program = document.createElement("script");
  program.src = script(gameJs);
  program.onerror = () => fail("The game could not be loaded.");
  document.body.appendChild(program);
}

start().catch((e) => fail(`The game could not be loaded: ${e.message}`));
