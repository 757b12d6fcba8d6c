#pragma once
// Small file helpers for the persistent data folder.
//
// WriteFileDurably is the one way the engine replaces a file whose loss would hurt (preferences,
// cached feeds): the new contents go to a temporary file in the same folder, which is flushed to
// disk and then renamed over the target, and the folder itself is flushed so the rename survives a
// power cut. A crash at any instant leaves either the old or the new file, never a torn one.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The system calls WriteFileDurably goes through. Tests swap them (see ScopedFileOps) to simulate a
/// full disk, a failing fsync or a failing rename; each reports failure like the system call does:
/// -1 with errno set.
struct FileOps {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;  // used for the file and for its folder
    std::function<int(const char* from, const char* to)> rename;

    /// The real ::write, ::fsync and ::rename.
    static FileOps System();
};

/// Installs replacement ops for its lifetime and puts the previous ones back when it goes away.
/// Swap only while no other thread is writing files.
class ScopedFileOps {
  public:
    explicit ScopedFileOps(FileOps ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;

  private:
    FileOps previous_;
};

/// Replaces `path` with `contents` so that a crash leaves either the old or the new file.
/// A symbolic link stays a link: the file it points to is replaced. Anything there that is not a
/// regular file (a folder, a FIFO, a device, also behind a link) is left alone and the write fails.
/// On a failure before the rename the temporary is removed, the old file is untouched and false is
/// returned with a reason in `error`. If only the final flush of the folder fails, the new file is
/// already in place but may not survive a power cut: that is reported as a failure too, so the
/// caller keeps its data marked unsaved and tries again later.
bool WriteFileDurably(const std::string& path, const std::string& contents, std::string* error = nullptr);

/// What ReadFile takes at most unless told otherwise: far above any file the game writes or ships.
inline constexpr std::size_t kDefaultReadLimit = 64u << 20;

/// Reads the whole file into `out`. Only regular files are read (a symbolic link is followed to
/// one): a folder, a FIFO or a device is refused without blocking, and so is a file longer than
/// `maxBytes`. False when it cannot be read (`out` is then empty, `error` says why).
bool ReadFile(const std::string& path, std::string& out, std::size_t maxBytes = kDefaultReadLimit,
              std::string* error = nullptr);

/// A file-name-safe stand-in for outside text (an address, a downloaded file's bytes): 16
/// lowercase hex digits of a 64-bit hash of `text`. Equal texts give equal names on every run,
/// build and machine, so a cache finds its files again after an update; the name never holds a
/// separator, a dot or anything else the text held.
std::string HashedName(std::string_view text);

/// Creates the folder and any missing parents. True when it exists as a folder afterwards.
bool EnsureDirectory(const std::string& path);

/// Removes temporaries that an interrupted WriteFileDurably of `path` left in its folder (a crash
/// between creating and renaming one). A temporary whose writing process is still alive is kept,
/// so a second process on the same folder never loses a write in progress. Returns how many were
/// removed.
int RemoveStaleTemporaries(const std::string& path);

/// An exclusive advisory lock on a folder (a lock file inside it, held with flock), released when
/// the object goes away or the process ends, even by a crash. The lock file records the holder's
/// process id for messages.
class FolderLock {
  public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result {
        Locked,       // this object holds the lock
        InUse,        // another holder has it (`holderPid`: its process id if known, else 0)
        Unavailable,  // the lock file cannot be made (a read-only folder); `error` says why
    };
    /// Takes the lock on `folder` without waiting.
    Result TryLock(const std::string& folder, const std::string& lockName, std::string* error = nullptr,
                   long* holderPid = nullptr);
    bool locked() const { return fd_ >= 0; }
    void Unlock();

  private:
    int fd_ = -1;
};

}  // namespace engine
