// A fault-injection library for tests, loaded with LD_PRELOAD into tavrik-batch. It makes
// reads, writes, closes, syncs or renames of chosen files fail the way a full or failing disk
// does, so the tests can check that no user file is left damaged. Set by the environment:
//
//   TAVRIK_FAULT_OP     read | write | close | fsync | rename | syncfs | foldersync
//                       (nothing fails without it; foldersync: fsync of a folder)
//   TAVRIK_FAULT_AFTER  read/write: bytes that still succeed, the call crossing the limit
//                       returns short and the next one fails; other calls: how many succeed
//   TAVRIK_FAULT_ERRNO  ENOSPC | EIO | EACCES | EROFS  (default EIO)
//   TAVRIK_FAULT_PATH   only files whose path contains this text (default: every regular file)
//   TAVRIK_READ_CHUNK   at most this many bytes per read call, as a pipe or a 2 GiB read gives
//
// TAVRIK_FAULT_OP=link is another program at work during the run: when the process creates
// the first temporary for the file TAVRIK_FAULT_PATH (a name holding the file's name and
// ".tvk"; the undo snapshot is taken by then), the file gets a second hard link, FILE.link.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum Op { kNone, kRead, kWrite, kClose, kFsync, kRename, kSyncfs, kFolderSync, kLink };

static enum Op g_op = kNone;
static long long g_after = 0;
static int g_errno = EIO;
static const char* g_path = NULL;
static long long g_chunk = 0;
static atomic_llong g_used;

__attribute__((constructor)) static void ReadSettings(void) {
    const char* op = getenv("TAVRIK_FAULT_OP");
    if (op) {
        if (strcmp(op, "read") == 0) g_op = kRead;
        if (strcmp(op, "write") == 0) g_op = kWrite;
        if (strcmp(op, "close") == 0) g_op = kClose;
        if (strcmp(op, "fsync") == 0) g_op = kFsync;
        if (strcmp(op, "rename") == 0) g_op = kRename;
        if (strcmp(op, "syncfs") == 0) g_op = kSyncfs;
        if (strcmp(op, "link") == 0) g_op = kLink;
        if (strcmp(op, "foldersync") == 0) g_op = kFolderSync;
    }
    const char* after = getenv("TAVRIK_FAULT_AFTER");
    if (after) g_after = atoll(after);
    const char* err = getenv("TAVRIK_FAULT_ERRNO");
    if (err) {
        if (strcmp(err, "ENOSPC") == 0) g_errno = ENOSPC;
        if (strcmp(err, "EACCES") == 0) g_errno = EACCES;
        if (strcmp(err, "EROFS") == 0) g_errno = EROFS;
    }
    g_path = getenv("TAVRIK_FAULT_PATH");
    const char* chunk = getenv("TAVRIK_READ_CHUNK");
    if (chunk) g_chunk = atoll(chunk);
}

static void* Next(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

// Whether a descriptor is a regular file whose path contains the chosen text.
static int Chosen(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (!g_path) return 1;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) return 0;
    target[n] = '\0';
    return strstr(target, g_path) != NULL;
}

// The number of bytes the call may move: `wanted` before the limit, fewer at it, -1 past it.
static long long Allowance(enum Op op, int fd, size_t wanted) {
    if (g_op != op || !Chosen(fd)) return (long long)wanted;
    long long used = atomic_fetch_add(&g_used, (long long)wanted);
    long long left = g_after - used;
    if (left <= 0) return -1;
    return left < (long long)wanted ? left : (long long)wanted;
}

static size_t ReadSize(int fd, size_t wanted) {
    if (g_chunk > 0 && (long long)wanted > g_chunk && Chosen(fd)) return (size_t)g_chunk;
    return wanted;
}

// A call that is not counted in bytes: fails once `after` calls have passed.
static int CallFails(enum Op op) {
    return g_op == op && atomic_fetch_add(&g_used, 1) >= g_after;
}

ssize_t read(int fd, void* buf, size_t n) {
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = Next("read");
    n = ReadSize(fd, n);
    long long allowed = Allowance(kRead, fd, n);
    if (allowed < 0) {
        errno = g_errno;
        return -1;
    }
    return real(fd, buf, (size_t)allowed);
}

ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    static ssize_t (*real)(int, void*, size_t, off_t);
    if (!real) real = Next("pread");
    n = ReadSize(fd, n);
    long long allowed = Allowance(kRead, fd, n);
    if (allowed < 0) {
        errno = g_errno;
        return -1;
    }
    return real(fd, buf, (size_t)allowed, at);
}
ssize_t pread64(int fd, void* buf, size_t n, off_t at) __attribute__((alias("pread")));

ssize_t write(int fd, const void* buf, size_t n) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = Next("write");
    long long allowed = Allowance(kWrite, fd, n);
    if (allowed < 0) {
        errno = g_errno;
        return -1;
    }
    return real(fd, buf, (size_t)allowed);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) real = Next("pwrite");
    long long allowed = Allowance(kWrite, fd, n);
    if (allowed < 0) {
        errno = g_errno;
        return -1;
    }
    return real(fd, buf, (size_t)allowed, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) __attribute__((alias("pwrite")));

int close(int fd) {
    static int (*real)(int);
    if (!real) real = Next("close");
    const int fails = g_op == kClose && Chosen(fd) && CallFails(kClose);
    const int rc = real(fd);
    if (fails) {
        errno = g_errno;
        return -1;
    }
    return rc;
}

// Whether a descriptor is a folder.
static int IsFolder(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = Next("fsync");
    if ((g_op == kFsync && Chosen(fd) && CallFails(kFsync)) ||
        (g_op == kFolderSync && IsFolder(fd) && CallFails(kFolderSync))) {
        errno = g_errno;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = Next("fdatasync");
    if (g_op == kFsync && Chosen(fd) && CallFails(kFsync)) {
        errno = g_errno;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = Next("rename");
    if (g_op == kRename && (!g_path || strstr(to, g_path)) && CallFails(kRename)) {
        errno = g_errno;
        return -1;
    }
    return real(from, to);
}

// The sync of a whole file system (the end of a run): fails for any descriptor.
int syncfs(int fd) {
    static int (*real)(int);
    if (!real) real = Next("syncfs");
    if (g_op == kSyncfs && CallFails(kSyncfs)) {
        errno = g_errno;
        return -1;
    }
    return real(fd);
}

// Links the chosen file a second time when its first temporary is created.
static void LinkOnTemporary(const char* path, int flags) {
    static atomic_int linked;
    if (g_op != kLink || !g_path || !(flags & O_CREAT) || !strstr(path, ".tvk")) return;
    const char* name = strrchr(g_path, '/');
    name = name ? name + 1 : g_path;
    if (!strstr(path, name) || atomic_exchange(&linked, 1)) return;
    char second[PATH_MAX];
    snprintf(second, sizeof second, "%s.link", g_path);
    link(g_path, second);
}

int open(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = Next("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = (mode_t)va_arg(args, int);
        va_end(args);
    }
    LinkOnTemporary(path, flags);
    return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
