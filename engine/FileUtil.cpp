#include "engine/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

bool WriteFileDurably(const std::string& path, const std::string& contents, std::string* error) {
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

bool ReadFile(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[16384];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // A folder opens fine and fails on the first read (EISDIR).
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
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
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace engine
