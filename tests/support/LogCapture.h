#pragma once
// Collects every debug-log line while it lives.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Debug.h"

namespace testsupport {

class LogCapture {
  public:
    LogCapture() {
        // Lines may come from worker threads; readers look once those are idle.
        id_ = engine::Debug::AddListener([this](engine::LogLevel level, const std::string& msg) {
            std::lock_guard lock(mutex_);
            lines.push_back(msg);
            levels.push_back(level);
        });
    }
    ~LogCapture() { engine::Debug::RemoveListener(id_); }
    bool Contains(const std::string& text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.find(text) != std::string::npos; });
    }
    int Count(const std::string& exact) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(lines.begin(), lines.end(), exact));
    }
    std::vector<std::string> lines;
    std::vector<engine::LogLevel> levels;

  private:
    mutable std::mutex mutex_;
    int id_;
};

}  // namespace testsupport
