#include "engine/FileUtil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

FileOps& ActiveOps() {
    static FileOps ops = FileOps::System();
    return ops;
}

std::string ErrnoText(int error) {
    return std::system_category().message(error);
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// "dir/name" -> {"dir", "name"}; a bare name lives in ".".
void SplitPath(const std::string& path, std::string& dir, std::string& name) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Hidden, and named after the target so RemoveStaleTemporaries finds only its own leftovers.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".tmp-";
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Opens a fresh temporary beside the target. O_EXCL makes a name left by an earlier crashed
// process with the same pid count as taken instead of being reused.
int CreateTemporary(const std::string& dir, const std::string& name, std::string& tmpPath) {
    static std::atomic<unsigned> sequence{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath = JoinPath(dir, TemporaryPrefix(name) + std::to_string(::getpid()) + "-" +
                                    std::to_string(sequence.fetch_add(1)));
        const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(const FileOps& ops, int fd, const std::string& contents, int& failure) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ops.write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            return false;
        }
        if (n == 0) {
            // No progress and no error: the device is full as far as we are concerned.
            failure = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where a write to `path` lands: the end of its chain of symbolic links (a link is kept and its
// target replaced). False when the chain is too long to follow.
bool ResolveLinks(const std::string& path, std::string& resolved, std::string* error) {
    namespace fs = std::filesystem;
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) {
            resolved = p.string();
            return true;
        }
        fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            SetError(error, "cannot follow the link " + p.string() + ": " + ec.message());
            return false;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    SetError(error, "too many links to follow from " + path);
    return false;
}

// A live process owns the temporary: kill(pid, 0) reaches it (or it exists under another user).
bool ProcessAlive(long pid) {
    if (pid <= 0 || pid > 0x7fffffff) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A write never takes this long; a temporary this old is litter even if its pid was reused.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

}  // namespace

FileOps FileOps::System() {
    FileOps ops;
    ops.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
    ops.fsync = [](int fd) { return ::fsync(fd); };
    ops.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    return ops;
}

ScopedFileOps::ScopedFileOps(FileOps ops) : previous_(ActiveOps()) {
    ActiveOps() = std::move(ops);
}

ScopedFileOps::~ScopedFileOps() {
    ActiveOps() = std::move(previous_);
}

bool WriteFileDurably(const std::string& requestedPath, const std::string& contents, std::string* error) {
    std::string path;
    if (!ResolveLinks(requestedPath, path, error)) return false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        SetError(error, path + " is not a regular file; it is left as it is");
        return false;
    }
    std::string dir, name;
    SplitPath(path, dir, name);
    if (name.empty() || name == "." || name == "..") {
        SetError(error, "not a file path: \"" + path + "\"");
        return false;
    }
    const FileOps& ops = ActiveOps();

    std::string tmpPath;
    const int fd = CreateTemporary(dir, name, tmpPath);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + dir + ": " + ErrnoText(errno));
        return false;
    }
    auto abandon = [&](const std::string& what, int failure) {
        ::unlink(tmpPath.c_str());
        SetError(error, what + ": " + ErrnoText(failure));
        return false;
    };

    int failure = 0;
    if (!WriteAll(ops, fd, contents, failure)) {
        ::close(fd);
        return abandon("cannot write " + tmpPath, failure);
    }
    if (ops.fsync(fd) != 0) {
        failure = errno;
        ::close(fd);
        return abandon("cannot flush " + tmpPath + " to disk", failure);
    }
    // close can report a deferred write error on some filesystems.
    if (::close(fd) != 0) return abandon("cannot close " + tmpPath, errno);
    if (ops.rename(tmpPath.c_str(), path.c_str()) != 0) {
        return abandon("cannot rename " + tmpPath + " to " + path, errno);
    }

    // Without this the rename itself may be lost on a power cut, bringing back the old file.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        SetError(error, "wrote " + path + " but cannot open its folder to flush it: " + ErrnoText(errno));
        return false;
    }
    const int synced = ops.fsync(dirFd);
    failure = errno;
    ::close(dirFd);
    // Some filesystems cannot flush a folder at all (EINVAL); nothing more can be done there.
    if (synced != 0 && failure != EINVAL) {
        SetError(error, "wrote " + path + " but cannot flush its folder to disk: " + ErrnoText(failure));
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string* error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText(errno));
        return false;
    }
    auto fail = [&](const std::string& why) {
        ::close(fd);
        out.clear();
        SetError(error, why);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(ErrnoText(errno));
    if (S_ISDIR(st.st_mode)) return fail("it is a folder");
    if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
    const std::string tooLong = "it is longer than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(tooLong);
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ErrnoText(errno));
        }
        if (n == 0) break;
        // The size can grow while we read; the count of bytes read is what holds.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return fail(tooLong);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string HashedName(std::string_view text) {
    // FNV-1a's xor and multiply over the bytes, from this tree's own starting value rather than
    // the published offset basis: the names of files already cached on devices depend on it.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

bool EnsureDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

int RemoveStaleTemporaries(const std::string& path) {
    std::string dir, name;
    SplitPath(path, dir, name);
    if (name.empty()) return 0;
    const std::string prefix = TemporaryPrefix(name);
    int removed = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        // "<prefix><pid>-<sequence>": another process may be writing it right now.
        long pid = 0;
        const char* first = entry.data() + prefix.size();
        const char* last = entry.data() + entry.size();
        const auto parsed = std::from_chars(first, last, pid);
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(it->path(), timeError);
        const bool recent = !timeError && now - written < kAbandonedAfter;
        if (parsed.ec == std::errc() && *parsed.ptr == '-' && ProcessAlive(pid) && recent) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

FolderLock::~FolderLock() {
    Unlock();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::Result FolderLock::TryLock(const std::string& folder, const std::string& lockName,
                                       std::string* error, long* holderPid) {
    Unlock();
    if (holderPid) *holderPid = 0;
    const std::string path = JoinPath(folder.empty() ? "." : folder, lockName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        SetError(error, "cannot open the lock file " + path + ": " + ErrnoText(errno));
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EWOULDBLOCK && holderPid) {
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            long pid = 0;
            if (n > 0 && std::from_chars(text, text + n, pid).ec == std::errc()) *holderPid = pid;
        }
        ::close(fd);
        if (failure == EWOULDBLOCK) {
            SetError(error, "the folder is locked by another process");
            return Result::InUse;
        }
        SetError(error, "cannot lock " + path + ": " + ErrnoText(failure));
        return Result::Unavailable;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the note of who holds it.
    }
    fd_ = fd;
    return Result::Locked;
}

void FolderLock::Unlock() {
    if (fd_ < 0) return;
    ::close(fd_);  // releases the flock
    fd_ = -1;
}

}  // namespace engine
