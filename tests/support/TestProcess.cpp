// Settings of every test process, made before main and before any test
// opens a window.
#include <cstdlib>

namespace {

struct TestProcess {
    TestProcess() {
        // The GL driver's shader cache lives under the user's home and is
        // shared between processes: tests that draw compile their shaders
        // afresh instead, so that no test depends on what an earlier run left
        // there. (The cache's background writer also trips the leak checker's
        // thread scan at exit in the sanitizer build.)
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
};

const TestProcess kTestProcess;

}  // namespace
