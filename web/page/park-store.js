// The saved game in the browser's IndexedDB. The program's store writes its
// files into the program's file system at /save (the settings file, and
// beside it any damaged file it moved aside); this module reads them from
// IndexedDB before the program starts and copies them back after saves.
//
// The database is the one emscripten's IndexedDB file system made (so the
// saves of earlier builds are read as they are): "/save", object store
// "FILE_DATA". Such a build kept a whole file under its path,
// {timestamp, mode, contents}. This one keeps a head {timestamp, mode,
// size, chunkSize} under the path and the file's bytes in chunks of
// CHUNK_BYTES under [path, index]: a copy writes only the chunks that
// changed since the last completed copy, in one transaction, so a save
// costs a few KiB however long the event table has grown.
//
// Every outcome of a transaction is handled: complete resolves, an error
// (followed by the abort it causes) and an abort reject with the reason,
// and so does a transaction that cannot even begin (a connection the
// browser closed). Nothing here retries by itself: the page copies again
// with the next save and when it is hidden.
//
// A record that cannot be read as a file (a timestamp that is no date,
// contents that are no bytes, missing chunks) is damage: it is kept aside
// under "damaged <time> <path>", never written over, and the program starts
// without it (the game says so). A failure to read at all (the database
// cannot be opened, a transaction fails) rejects, and the page decides.

export const DATABASE = "/save";
const VERSION = 21;                // the version emscripten's file system opens it at
const FILES = "FILE_DATA";
const FOLDER = "/save/";
export const CHUNK_BYTES = 16384;  // four of SQLite's pages
const FILE_MODE = 0o100000, DIR_MODE = 0o040000, TYPE_MASK = 0o170000;
const ASIDE = "damaged ";

// A chunk key range: every chunk of `path` from `from` on.
const chunksOf = (path, from = 0) => IDBKeyRange.bound([path, from], [path, Infinity]);

function failure(name, message) {
  return new DOMException(message, name);
}

// Resolves when the transaction completes, rejects with the reason when it
// fails (an error, or an abort of any cause).
function finished(tx) {
  return new Promise((resolve, reject) => {
    let firstError = null;
    tx.oncomplete = () => resolve();
    // A failed request aborts the transaction; its error is the reason.
    tx.onerror = (event) => { firstError = firstError || event.target.error; };
    tx.onabort = () => reject(tx.error || firstError || failure("AbortError", "the transaction was aborted"));
  });
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The bytes of a stored head and its chunks, or null when they do not make
// a file.
function fileBytes(head, chunks) {
  if (head.contents !== undefined) return head.contents instanceof Uint8Array ? head.contents : null;
  const { size, chunkSize } = head;
  if (!Number.isSafeInteger(size) || size < 0 || !Number.isSafeInteger(chunkSize) || chunkSize <= 0) return null;
  const count = Math.ceil(size / chunkSize);
  chunks = chunks || [];  // an empty file has none
  if (chunks.length !== count) return null;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < count; i++) {
    const chunk = chunks[i];
    const want = Math.min(chunkSize, size - i * chunkSize);
    if (!(chunk instanceof Uint8Array) || chunk.length !== want) return null;
    bytes.set(chunk, i * chunkSize);
  }
  return bytes;
}

// The file's bytes cut into chunks of their own (a view of a larger buffer
// would be stored with all of that buffer).
function cut(bytes) {
  const chunks = [];
  for (let at = 0; at < bytes.length; at += CHUNK_BYTES) chunks.push(bytes.slice(at, at + CHUNK_BYTES));
  return chunks;
}

export class SaveFolder {
  constructor(factory = globalThis.indexedDB) {
    this.factory = factory;
    this.db = null;
    // What the database holds of each file as of the last completed copy
    // (path -> {mode, size, chunks}); null while unknown, and then a copy
    // writes every file whole.
    this.copied = null;
  }

  // Opens the database, making it when there is none.
  open() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = this.factory.open(DATABASE, VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(FILES)) {
          // As emscripten's file system makes it, so that a build of that
          // kind could still read it.
          db.createObjectStore(FILES).createIndex("timestamp", "timestamp", { unique: false });
        }
      };
      request.onsuccess = () => {
        this.db = request.result;
        // Another page asking for a newer version (none does today) gets it.
        this.db.onversionchange = () => this.close();
        resolve();
      };
      request.onerror = (event) => {
        event.preventDefault();
        reject(request.error || failure("UnknownError", "the database cannot be opened"));
      };
      request.onblocked = () => reject(failure("UnknownError", "the database is held at another version"));
    });
  }

  close() {
    if (this.db) this.db.close();
    this.db = null;
  }

  // Whether the database is still there (after its connection was lost: the
  // site's data may have been cleared); reconnects when it is. Never makes
  // a new database.
  async reconnect() {
    this.close();
    const there = await new Promise((resolve) => {
      let request;
      try {
        request = this.factory.open(DATABASE);
      } catch (e) {
        resolve(false);
        return;
      }
      request.onupgradeneeded = () => {
        // No database of that name any more: leave none behind.
        request.transaction.abort();
      };
      request.onsuccess = () => {
        this.db = request.result;
        resolve(this.db.objectStoreNames.contains(FILES));
      };
      request.onerror = (event) => {
        event.preventDefault();
        resolve(false);
      };
    });
    this.copied = null;  // unknown: the next copy writes every file
    return there;
  }

  // Reads the saved files: {files: Map(path -> {mode, bytes}), damaged:
  // [paths]}. Damaged records are moved aside in the same transaction.
  async read() {
    const tx = this.db.transaction(FILES, "readwrite");
    const done = finished(tx);
    const store = tx.objectStore(FILES);
    const files = new Map(), damaged = [], copied = new Map();
    const keysRequest = store.getAllKeys();
    keysRequest.onsuccess = () => {
      const valuesRequest = store.getAll();
      valuesRequest.onsuccess = () => {
        const keys = keysRequest.result, values = valuesRequest.result;
        const heads = new Map(), chunks = new Map();
        keys.forEach((key, i) => {
          if (typeof key === "string" && key.startsWith(FOLDER)) {
            heads.set(key, values[i]);
          } else if (Array.isArray(key) && key.length === 2 && typeof key[0] === "string" &&
                     key[0].startsWith(FOLDER) && Number.isSafeInteger(key[1]) && key[1] >= 0) {
            if (!chunks.has(key[0])) chunks.set(key[0], []);
            chunks.get(key[0])[key[1]] = values[i];
          }
        });
        for (const [path, head] of heads) {
          const sound = head !== null && typeof head === "object" && head.timestamp instanceof Date &&
                        Number.isFinite(head.timestamp.getTime()) && Number.isSafeInteger(head.mode);
          if (sound && (head.mode & TYPE_MASK) === DIR_MODE) continue;
          const bytes = sound && (head.mode & TYPE_MASK) === FILE_MODE ? fileBytes(head, chunks.get(path)) : null;
          if (bytes) {
            files.set(path, { mode: head.mode, bytes });
            // A whole file of an earlier build's kind has no chunks yet: the
            // next copy writes them all.
            const stored = head.contents !== undefined ? [] : chunks.get(path);
            copied.set(path, { mode: head.mode, size: bytes.length, chunks: stored });
            continue;
          }
          // Kept as it is, under a name no copy writes.
          const aside = `${ASIDE}${new Date().toISOString()} ${path}`;
          store.put(head, aside);
          (chunks.get(path) || []).forEach((chunk, i) => store.put(chunk, [aside, i]));
          store.delete(path);
          store.delete(chunksOf(path));
          damaged.push(path);
        }
      };
    };
    await done;
    this.copied = copied;
    return { files, damaged };
  }

  // Copies `files` (path -> {mode, bytes}: everything /save holds now) in
  // one transaction: the chunks that changed, the heads of files that
  // changed, and away the files that are gone. Resolves with the bytes
  // written once the transaction completes.
  async copy(files) {
    const tx = this.db.transaction(FILES, "readwrite");  // throws when the connection is gone
    const done = finished(tx);
    const store = tx.objectStore(FILES);
    const known = this.copied;
    const next = new Map();
    let written = 0;
    for (const [path, file] of files) {
      const before = known ? known.get(path) : undefined;
      const chunks = cut(file.bytes);
      let changed = !before || before.size !== file.bytes.length || before.mode !== file.mode;
      chunks.forEach((chunk, i) => {
        if (before && i < before.chunks.length && sameBytes(before.chunks[i], chunk)) return;
        store.put(chunk, [path, i]);
        written += chunk.length;
        changed = true;
      });
      if (changed) {
        store.put({ timestamp: new Date(), mode: file.mode, size: file.bytes.length, chunkSize: CHUNK_BYTES }, path);
        if (!before || before.chunks.length > chunks.length) store.delete(chunksOf(path, chunks.length));
      }
      next.set(path, { mode: file.mode, size: file.bytes.length, chunks });
    }
    if (known) {
      for (const path of known.keys()) {
        if (!files.has(path)) {
          store.delete(path);
          store.delete(chunksOf(path));
        }
      }
    } else {
      // Not known what the database holds: every file there that /save no
      // longer has goes.
      const keys = store.getAllKeys(IDBKeyRange.bound(FOLDER, `${FOLDER}\uffff`));
      keys.onsuccess = () => {
        for (const path of keys.result) {
          if (!files.has(path)) {
            store.delete(path);
            store.delete(chunksOf(path));
          }
        }
      };
    }
    await done;
    this.copied = next;
    return written;
  }
}
