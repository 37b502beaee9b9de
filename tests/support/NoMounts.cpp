// The browser's engine has no mounts: its C library declares mount() but
// does not provide it. Here every mount fails as it does for a user without
// the right to mount, so the tests that need a filesystem of their own say
// so and skip, as they do on such a desktop.
#ifdef __EMSCRIPTEN__
#include <sys/mount.h>

#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = ENOSYS;
    return -1;
}

extern "C" int umount2(const char*, int) {
    errno = ENOSYS;
    return -1;
}
#endif
