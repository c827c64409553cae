/*
 * Works out the worker count from two limits: the affinity mask, asked of the kernel, and the
 * cgroup quota, which CgroupCpuLimit derives from the two /proc texts read here. The smaller one
 * wins, but the result is at least one.
 */
#include "Processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace twinlace::batch {
namespace {

std::string WholeFile(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// The processors the affinity mask allows, on machines of any size.
unsigned AffinityProcessors() {
    // The kernel answers EINVAL when the mask is too small for it, so the size doubles from 1024
    // until the call succeeds; another error ends the search at once.
    for (int size = 1024; size <= 1 << 20; size *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(size), [](cpu_set_t* s) { CPU_FREE(s); });
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        if (sched_getaffinity(0, bytes, set.get()) == 0) return static_cast<unsigned>(CPU_COUNT_S(bytes, set.get()));
        if (errno != EINVAL) break;
    }
    // May be 0 where the count is unknown, which the caller raises to 1.
    return std::thread::hardware_concurrency();
}

}  // namespace

unsigned UsableProcessors() {
    unsigned processors = AffinityProcessors();
    if (const auto limit = CgroupCpuLimit(WholeFile("/proc/self/mountinfo"), WholeFile("/proc/self/cgroup"), FirstLine))
        processors = std::min(processors, *limit);
    return std::max(1u, processors);
}

}  // namespace twinlace::batch
