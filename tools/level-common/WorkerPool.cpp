/*
 * Run keeps a table of live children by process id: it fills the table up to the limit, blocks
 * until a child ends, reports it and then refills the free place. All of this happens on the
 * calling thread, so the callback needs no locking against Run, but a slow callback holds up the
 * next start.
 */
#include "tools/level-common/WorkerPool.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace leveltools {

namespace {

using Clock = std::chrono::steady_clock;

// fork + execv; the child sets its environment first. -1 when no process could be made.
pid_t Spawn(const WorkerPool::Job& job) {
    std::fflush(nullptr);  // nothing buffered is written twice
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : job.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : job.argv) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        if (!job.argv.empty()) execv(argv[0], argv.data());
        // Reached when execv failed or there was no program to run. _exit leaves out the exit
        // handlers and stream flushing inherited from the parent, which exit would run a second
        // time.
        _exit(127);
    }
    return pid;
}

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

WorkerPool::WorkerPool(int jobs) : jobs_(jobs > 0 ? jobs : UsableCpus()) {}

int WorkerPool::UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // hardware_concurrency may return 0 when the count is unknown, and a limit of 0 would start no
    // job.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool WorkerPool::Run(const std::vector<Job>& jobs, const std::function<void(const Ended&)>& ended) {
    struct Running {
        std::size_t index;
        Clock::time_point started;
    };
    std::map<pid_t, Running> running;
    std::size_t next = 0;
    bool started = true;
    // Once a process could not be created, the first half is false and the loop only waits for the
    // children still running.
    while ((started && next < jobs.size()) || !running.empty()) {
        while (started && next < jobs.size() && static_cast<int>(running.size()) < jobs_) {
            pid_t pid = Spawn(jobs[next]);
            if (pid < 0) {
                started = false;
                break;
            }
            running[pid] = {next++, Clock::now()};
        }
        if (running.empty()) break;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            // A signal interrupted the wait itself; no child has been collected, so the wait is
            // repeated.
            if (errno == EINTR) continue;
            break;  // no children left to wait for
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;  // a child the caller made itself
        Ended e;
        e.index = it->second.index;
        e.code = ExitCode(status);
        e.seconds = std::chrono::duration<double>(Clock::now() - it->second.started).count();
        running.erase(it);
        if (ended) ended(e);
    }
    return started;
}

}  // namespace leveltools
