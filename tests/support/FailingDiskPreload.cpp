// LD_PRELOAD library for the durability tests: makes one folder behave like a full disk or a
// read-only one for the process it is loaded into, without privileges or a real mount.
//
//   KESTRUN_FAIL_DIR   absolute path of the folder
//   KESTRUN_FAIL_MODE  "full": write() to a file in it fails with ENOSPC
//                      "readonly": opening for writing, creating, renaming, removing and making
//                      folders in it fail with EROFS
// Calls glibc makes internally (stdio's own writes) are not seen; the game's saves all go through
// these entry points.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* Folder() {
    static const char* dir = std::getenv("KESTRUN_FAIL_DIR");
    return dir && *dir ? dir : nullptr;
}

bool Mode(const char* mode) {
    static const char* m = std::getenv("KESTRUN_FAIL_MODE");
    return m && std::strcmp(m, mode) == 0;
}

bool Inside(const std::string& path) {
    const char* dir = Folder();
    if (!dir || path.empty()) return false;
    std::string full = path;
    if (full[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        full = std::string(cwd) + "/" + full;
    }
    const std::string prefix = std::string(dir) + "/";
    return full == dir || full.compare(0, prefix.size(), prefix) == 0;
}

std::string FdPath(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return "";
    return std::string(target, static_cast<size_t>(n));
}

std::string AtPath(int dirfd, const char* path) {
    if (!path) return "";
    if (path[0] == '/' || dirfd == AT_FDCWD) return path;
    return FdPath(dirfd) + "/" + path;
}

bool Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The mode argument, present only when a file may be created.
mode_t ModeOf(int flags, va_list& ap) {
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return creates ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

int Refuse() {
    errno = EROFS;
    return -1;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (Mode("full") && size > 0 && Inside(FdPath(fd))) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

int open(const char* path, int flags, ...) {
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    if (Mode("readonly") && Writes(flags) && Inside(path)) return Refuse();
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    if (Mode("readonly") && Writes(flags) && Inside(path)) return Refuse();
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    if (Mode("readonly") && Writes(flags) && Inside(AtPath(dirfd, path))) return Refuse();
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    if (Mode("readonly") && Writes(flags) && Inside(AtPath(dirfd, path))) return Refuse();
    return real(dirfd, path, flags, mode);
}

int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    if (Mode("readonly") && (Inside(from) || Inside(to))) return Refuse();
    return real(from, to);
}

int unlink(const char* path) {
    static auto real = Next<int (*)(const char*)>("unlink");
    if (Mode("readonly") && Inside(path)) return Refuse();
    return real(path);
}

int remove(const char* path) {
    static auto real = Next<int (*)(const char*)>("remove");
    if (Mode("readonly") && Inside(path)) return Refuse();
    return real(path);
}

int rmdir(const char* path) {
    static auto real = Next<int (*)(const char*)>("rmdir");
    if (Mode("readonly") && Inside(path)) return Refuse();
    return real(path);
}

int mkdir(const char* path, mode_t mode) {
    static auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    if (Mode("readonly") && Inside(path)) {
        struct stat st;
        errno = ::stat(path, &st) == 0 ? EEXIST : EROFS;
        return -1;
    }
    return real(path, mode);
}

}  // extern "C"
