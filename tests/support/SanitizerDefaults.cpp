// Address-sanitizer defaults of the test program (ASAN_OPTIONS, set by the
// caller, still decides; other builds never call this).
//
// redzone=32: the leak checker of GCC 12's sanitizer runtime takes a dynamic
// TLS block that starts 16 bytes into a page for the block of an old glibc,
// with a header in front, and crashes at exit scanning the range that
// "header" gives. With the default 16-byte redzone every heap chunk that
// begins on a page starts its memory exactly there, and the GL driver's TLS
// blocks land in such chunks or not as the program's layout happens to fall
// (a test that passed then fails at exit). With 32 bytes none of them does.
extern "C" [[gnu::used]] const char* __asan_default_options() {
    return "redzone=32";
}
