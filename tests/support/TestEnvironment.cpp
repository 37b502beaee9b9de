// Devices of the test program: no sound card and no display are needed, so
// SDL opens its dummy audio driver and its offscreen video driver unless the
// caller's environment names others. Set here, before main, rather than as a
// ctest property: the test discovery of CMake 3.25 splits a property list at
// its semicolons, and only the first variable would reach the tests.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kDevicesSet = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

}  // namespace
