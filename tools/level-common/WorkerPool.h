#pragma once
// Runs programs as child processes, a few at a time: the level solver's workers (one process per
// level) and the contact sheet's game starts (one per screenshot).
//
// Jobs start in the order given, at most `jobs` at once; the caller hears of each as it ends, on
// its own thread, in the order they end. A job's environment additions apply to that child only.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace leveltools {

class WorkerPool {
  public:
    struct Job {
        std::vector<std::string> argv;  // argv[0] is the program's path
        std::vector<std::pair<std::string, std::string>> env;
    };
    struct Ended {
        std::size_t index = 0;  // of the job in the list given to Run
        /// The exit status; 128 + the signal's number when a signal ended it; 127 when the
        /// program could not be run.
        int code = 0;
        double seconds = 0;  // from its start to its end
    };

    /// jobs < 1: as many as the process may use CPUs (UsableCpus).
    explicit WorkerPool(int jobs);
    int jobs() const { return jobs_; }

    /// Runs every job, calling `ended` after each one. False when a process could not be
    /// created: no further job starts then, and Run returns once the running ones have ended.
    bool Run(const std::vector<Job>& jobs, const std::function<void(const Ended&)>& ended);

    /// The CPUs of the process's affinity, not the machine's count: a tool held to two CPUs
    /// runs two workers.
    static int UsableCpus();

  private:
    int jobs_;
};

}  // namespace leveltools
