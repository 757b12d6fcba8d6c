#include "engine/Debug.h"

#include <cstdio>

namespace engine {

std::mutex Debug::mutex_;
std::vector<Debug::ListenerEntry> Debug::listeners_;
int Debug::nextId_ = 1;
LogLevel Debug::level_ = LogLevel::Info;
std::FILE* Debug::file_ = nullptr;

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug") out = LogLevel::Debug;
    else if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Debug::Log(const std::string& message) { Write(LogLevel::Info, message); }
void Debug::LogDebug(const std::string& message) { Write(LogLevel::Debug, message); }
void Debug::LogWarning(const std::string& message) { Write(LogLevel::Warning, message); }
void Debug::LogError(const std::string& message) { Write(LogLevel::Error, message); }

void Debug::Write(LogLevel level, const std::string& message) {
    std::vector<ListenerEntry> listeners;
    {
        std::lock_guard lock(mutex_);
        if (level >= level_) {
            std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), message.c_str());
            if (file_) {
                std::fprintf(file_, "[%s] %s\n", LogLevelName(level), message.c_str());
                std::fflush(file_);
            }
        }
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

bool Debug::SetLogFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "a");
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

void Debug::Reset() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
    level_ = LogLevel::Info;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace engine
