/*
 * Reads this process's memory and CPU use from the system, giving 0 for a reading that fails.
 */
#include "engine/diag/Diagnostics.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace engine {

long Diagnostics::ResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    // The file counts in pages: 1000 resident pages of 4096 bytes make 4096000 bytes.
    return resident * sysconf(_SC_PAGESIZE);
}

double Diagnostics::ProcessCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace engine
