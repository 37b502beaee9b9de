// Runs before the program in node (park-node.js, park-tests.js): the
// program reads the machine's files (NODERAWFS) and sees the shell's
// environment (PARK_ASSETS, XDG_DATA_HOME, the tests' variables), as the
// desktop program does. Debian's emscripten predates node's built-in fetch
// and would fetch the .wasm file as a URL when it sees one: it reads the
// file from disk instead once fetch is out of its sight. The program's own
// file is the script node runs, not node itself: /proc/self/exe names it,
// so the program finds the assets beside its build as the desktop's does.
if (typeof process === "object" && process.versions && process.versions.node) {
  globalThis.fetch = undefined;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    Object.assign(ENV, process.env);
    const readlink = FS.readlink;
    const script = require("path").resolve(process.argv[1]);
    FS.readlink = (path, ...rest) => (path === "/proc/self/exe" ? script : readlink(path, ...rest));
  });
}
