/* Loaded with LD_PRELOAD into the park program by tools/fault-trials: makes
 * one chosen I/O call on the settings files fail, as a full or failing disk
 * would, so every step of a save can be made to fail in turn.
 *
 * Environment:
 *   PARK_FAULT_MATCH  calls count only on files whose path contains this text
 *                     (default "settings.db", which also covers -wal/-shm)
 *   PARK_FAULT_AT     fail the Nth counted call (1-based); 0 or unset: none
 *   PARK_FAULT_ERRNO  ENOSPC (default) or EIO
 *   PARK_FAULT_STICKY 1: every counted call from the Nth on fails too (a disk
 *                     that stays full)
 *   PARK_FAULT_TRACE  file to append one line per counted call to:
 *                     "N CALL PATH" (a dry run lists the steps this way)
 *   PARK_FAULT_FLOCK  ENOLCK or EOPNOTSUPP: every flock fails so, as on a file
 *                     system that cannot lock files (apart from the counts)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

static long counted;

static const char* MatchText(void) {
    const char* m = getenv("PARK_FAULT_MATCH");
    return m != NULL && *m != '\0' ? m : "settings.db";
}

static int FdPath(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    if (n < 0) return 0;
    out[n] = '\0';
    return 1;
}

static void Trace(long n, const char* call, const char* path) {
    const char* file = getenv("PARK_FAULT_TRACE");
    if (file == NULL || *file == '\0') return;
    /* Raw syscalls through the real functions would recurse; stdio on a file
     * outside the match is not counted. */
    FILE* out = fopen(file, "a");
    if (out == NULL) return;
    fprintf(out, "%ld %s %s\n", n, call, path);
    fclose(out);
}

/* Counts a call on `path`; returns the errno to fail it with, or 0. */
static int Decide(const char* call, const char* path) {
    if (strstr(path, MatchText()) == NULL) return 0;
    long n = ++counted;
    Trace(n, call, path);
    const char* at = getenv("PARK_FAULT_AT");
    long target = at != NULL ? strtol(at, NULL, 10) : 0;
    if (target <= 0) return 0;
    const char* sticky = getenv("PARK_FAULT_STICKY");
    int hit = n == target || (sticky != NULL && strcmp(sticky, "1") == 0 && n > target);
    if (!hit) return 0;
    const char* e = getenv("PARK_FAULT_ERRNO");
    return e != NULL && strcmp(e, "EIO") == 0 ? EIO : ENOSPC;
}

static int DecideFd(const char* call, int fd) {
    char path[4096];
    if (!FdPath(fd, path, sizeof path)) return 0;
    return Decide(call, path);
}

#define REAL(name, ret, args)      \
    static ret(*real_##name) args; \
    if (real_##name == NULL) *(void**)(&real_##name) = dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t count) {
    REAL(write, ssize_t, (int, const void*, size_t));
    int e = DecideFd("write", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_write(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    REAL(pwrite, ssize_t, (int, const void*, size_t, off_t));
    int e = DecideFd("pwrite", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_pwrite(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    REAL(pwrite64, ssize_t, (int, const void*, size_t, off64_t));
    int e = DecideFd("pwrite64", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_pwrite64(fd, buf, count, offset);
}

int fsync(int fd) {
    REAL(fsync, int, (int));
    int e = DecideFd("fsync", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync, int, (int));
    int e = DecideFd("fdatasync", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_fdatasync(fd);
}

int ftruncate(int fd, off_t length) {
    REAL(ftruncate, int, (int, off_t));
    int e = DecideFd("ftruncate", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    REAL(ftruncate64, int, (int, off64_t));
    int e = DecideFd("ftruncate64", fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_ftruncate64(fd, length);
}

int rename(const char* from, const char* to) {
    REAL(rename, int, (const char*, const char*));
    int e = Decide("rename", from);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return real_rename(from, to);
}

int flock(int fd, int operation) {
    REAL(flock, int, (int, int));
    const char* e = getenv("PARK_FAULT_FLOCK");
    if (e != NULL && (strcmp(e, "ENOLCK") == 0 || strcmp(e, "EOPNOTSUPP") == 0)) {
        errno = strcmp(e, "ENOLCK") == 0 ? ENOLCK : EOPNOTSUPP;
        return -1;
    }
    return real_flock(fd, operation);
}
