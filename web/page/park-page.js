// The page around the game: the loading screen (with the bytes of the
// program, its data and the navigation module as they arrive), the
// offline cache, the save folder in IndexedDB, the one-copy rule, and
// the start of the program with the page's arguments.
//
// Query arguments (for the browser test and measurements): autoplay=1
// plays by itself, seed=N fixes the random seed.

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
  firstFrameMs: null,   // ms from navigation to the first drawn frame
  secondCopy: false,     // waiting while another tab plays
  failed: null,
  firstFrame() {
    page.firstFrameMs = performance.now();
    loading.hidden = true;
  },
};

function fail(text) {
  page.failed = text;
  setStatus(text);
  bar.style.background = "#c0392b";
}

// Saves reach IndexedDB one copy at a time; a save is kept once the copy
// that started after it has completed (parkStore.durable >= its number).
const store = globalThis.parkStore = {
  requested: 0, durable: 0, busy: false, again: false, errors: 0,
  sync(saves) {
    store.requested = Math.max(store.requested, saves);
    if (store.busy) { store.again = true; return; }
    store.run();
  },
  run() {
    store.busy = true;
    const target = store.requested;
    FS.syncfs(false, (err) => {
      store.busy = false;
      if (err) {
        store.errors++;
        console.warn("park: saved progress could not be copied to the browser's storage:", err);
      } else {
        store.durable = Math.max(store.durable, target);
      }
      // A newer save waits for this copy; a failed copy is tried again with
      // the next save (or when the page is hidden), not in a loop.
      const again = store.again;
      store.again = false;
      if (again || (!err && store.durable < store.requested)) store.run();
    });
  },
};
// A tab being closed or hidden starts a last copy (the browser may still
// end the page before it completes: only copies that completed count).
addEventListener("pagehide", () => { if (store.requested > store.durable && !store.busy) store.run(); });

// Downloads with progress over the whole bundle.
async function fetchAll(files, sizes) {
  const total = files.reduce((sum, f) => sum + (sizes[f] || 0), 0);
  let loaded = 0;
  const show = () => {
    const fraction = total ? Math.min(1, loaded / total) : 0;
    bar.style.width = `${Math.round(fraction * 100)}%`;
    setStatus(`Loading… ${(loaded / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`);
  };
  show();
  return Promise.all(files.map(async (file) => {
    const response = await fetch(file);
    if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
    const reader = response.body.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      loaded += value.length;
      show();
    }
    const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes.buffer;
  }));
}

// One copy of the game at a time, as on a desktop (where a second copy on
// the same data directory stops before it touches anything): a second tab
// of the page says so and waits, and starts by itself once the first one
// is closed, so two copies never save over each other.
function takeSaveLock(waitForIt) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks.request("idle-park-saved-progress", { ifAvailable: !waitForIt }, (lock) => {
      resolve(lock !== null);
      // Held for as long as the page lives.
      return lock ? new Promise(() => {}) : undefined;
    });
  });
}

async function start() {
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("park: no offline copy:", e));
  }
  if (!document.createElement("canvas").getContext("webgl2")) {
    fail("This browser cannot draw the park (it has no WebGL 2).");
    return;
  }
  const sizes = await (await fetch("bundle.json")).json();
  const [gameWasm, gameData, navWasm] =
    await fetchAll(["park.wasm", "park.data", "recast-navigation.wasm.wasm"], sizes.files);
  setStatus("Starting…");
  const Recast = (await import("./recast-navigation.wasm.js")).default;
  parkNav.init(await Recast({ wasmBinary: navWasm }));

  if (!(await takeSaveLock(false))) {
    page.secondCopy = true;
    setStatus("Waiting for the other tab…");
    showNotice("Idle Park is already open in another tab: close it first, and this one starts.");
    await takeSaveLock(true);
    page.secondCopy = false;
    notice.hidden = true;
  }
  // Ask the browser to keep the saved progress under storage pressure
  // (installed pages usually get it; a refusal changes nothing else).
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  const query = new URLSearchParams(location.search);
  const args = ["--data-dir", "/save"];
  if (query.get("autoplay") === "1") args.push("--autoplay");
  if (query.has("seed")) args.push("--seed", query.get("seed"));

  globalThis.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    wasmBinary: gameWasm,
    getPreloadedPackage: () => gameData,
    preRun: [() => {
      // The saved progress: IndexedDB under /save, loaded before main().
      FS.mkdir("/save");
      FS.mount(IDBFS, {}, "/save");
      addRunDependency("park-save");
      FS.syncfs(true, (err) => {
        if (err) console.warn("park: the saved progress could not be read:", err);
        removeRunDependency("park-save");
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // The program's own refusal to start ("park: ...") is the page's answer.
      if (page.firstFrameMs === null && text.startsWith("park:")) fail(text);
    },
    onAbort: (what) => fail(`The game stopped: ${what}`),
  };
  const script = document.createElement("script");
  script.src = "park.js";
  script.onerror = () => fail("The game could not be loaded.");
  document.body.appendChild(script);
}

start().catch((e) => fail(`The game could not be loaded: ${e.message}`));
