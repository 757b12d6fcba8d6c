/*
 * Formats log lines and sends them to stderr, one optional file and the registered listeners. The
 * level helpers all end in Write, which prints and rotates the file under the mutex, then calls a
 * copy of the listener list after letting go of it. The static state is guarded by that one
 * non-recursive mutex, so OpenLogFile, which sets fileBytes_, is called with it held and must not
 * lock again. fileBytes_ follows the size of the open file and decides when Write rotates.
 */
#include "engine/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace engine {

std::mutex Debug::mutex_;
std::vector<Debug::ListenerEntry> Debug::listeners_;
int Debug::nextId_ = 1;
LogLevel Debug::level_ = LogLevel::Info;
std::FILE* Debug::file_ = nullptr;
std::string Debug::filePath_;
std::size_t Debug::fileBytes_ = 0;
std::size_t Debug::maxFileBytes_ = Debug::kDefaultMaxLogBytes;

// The match is exact and case-sensitive; on false, out keeps its old value.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug")
        out = LogLevel::Debug;
    else if (text == "info")
        out = LogLevel::Info;
    else if (text == "warning")
        out = LogLevel::Warning;
    else if (text == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum, such as one cast from an int.
    return "info";
}

void Debug::Log(const std::string& message) {
    Write(LogLevel::Info, message);
}
void Debug::LogDebug(const std::string& message) {
    Write(LogLevel::Debug, message);
}
void Debug::LogWarning(const std::string& message) {
    Write(LogLevel::Warning, message);
}
void Debug::LogError(const std::string& message) {
    Write(LogLevel::Error, message);
}

void Debug::Write(LogLevel level, const std::string& message) {
    std::vector<ListenerEntry> listeners;
    {
        std::lock_guard lock(mutex_);
        if (level >= level_) {
            std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), message.c_str());
            if (file_) {
                const char* name = LogLevelName(level);
                // The 4 counts two brackets, a space and the newline: "hello" at info level gives
                // 5 + 4 + 4 = 13 bytes.
                const std::size_t lineBytes = message.size() + std::char_traits<char>::length(name) + 4;
                // An empty file is not rotated, so a single line longer than the limit is still
                // written.
                if (fileBytes_ > 0 && fileBytes_ + lineBytes > maxFileBytes_) {
                    // Rotate: the full file becomes the previous one, this line starts a new one.
                    std::fclose(file_);
                    std::rename(filePath_.c_str(), PreviousLogPath(filePath_).c_str());
                    file_ = OpenLogFile(filePath_, true);
                    fileBytes_ = 0;
                }
                // Reopening after a rotation can fail; file_ is then null and file output stays
                // off until SetLogFile opens one again.
                if (file_) {
                    std::fprintf(file_, "[%s] %s\n", name, message.c_str());
                    std::fflush(file_);
                    fileBytes_ += lineBytes;
                }
            }
        }
        // Copied whatever the level. A listener removed while this line is being delivered may
        // still receive it.
        listeners = listeners_;
    }
    // Called outside the lock so a listener may log or remove itself.
    for (auto& l : listeners) l.fn(level, message);
}

void Debug::SetLevel(LogLevel level) {
    std::lock_guard lock(mutex_);
    level_ = level;
}

LogLevel Debug::GetLevel() {
    std::lock_guard lock(mutex_);
    return level_;
}

std::FILE* Debug::OpenLogFile(const std::string& path, bool truncate) {
    // O_NONBLOCK makes opening a FIFO without a reader fail instead of hang; one that has a reader
    // does open and is turned away by the fstat check.
    const int fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A file opened for appending may already hold text, which counts toward the limit.
    fileBytes_ = static_cast<std::size_t>(st.st_size);
    std::FILE* file = ::fdopen(fd, "a");
    // On success the stream owns fd and fclose closes it; on failure it must be closed here.
    if (!file) ::close(fd);
    return file;
}

std::string Debug::PreviousLogPath(const std::string& path) {
    constexpr std::string_view ext = ".log";
    // The strict comparison leaves a path that is just ".log" to the fallback, giving
    // ".log.previous".
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size()) + ".previous.log";
    return path + ".previous";
}

void Debug::SetLogFileLimit(std::size_t maxBytes) {
    std::lock_guard lock(mutex_);
    maxFileBytes_ = maxBytes;
}

bool Debug::SetLogFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_ = path;
    fileBytes_ = 0;
    if (path.empty()) return true;
    file_ = OpenLogFile(path, false);
    return file_ != nullptr;
}

int Debug::AddListener(Listener listener) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Debug::RemoveListener(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const ListenerEntry& e) { return e.id == id; });
}

// nextId_ is not reset, so an id from before cannot remove a listener added afterwards.
void Debug::Reset() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
    level_ = LogLevel::Info;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_.clear();
    fileBytes_ = 0;
    maxFileBytes_ = kDefaultMaxLogBytes;
}

}  // namespace engine
