#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace twinlace::batch {

// How many processors this process may use, at least one: those its CPU
// affinity allows (taskset, Slurm's binding), and fewer where a cgroup's CPU
// quota grants less time (a container's or a job's limit), which the
// nproc of coreutils 9.1 does not count. `-j 0` and the batch window start
// this many workers.
unsigned UsableProcessors();

// The processors a cgroup CPU quota amounts to, rounded up: the least along
// this process's cgroup and those above it, in the cgroup v1 cpu hierarchy
// and in cgroup v2 alike. From the texts of /proc/self/mountinfo and
// /proc/self/cgroup, with `firstLine` giving a file's first line, or nothing
// where it cannot be read. Nothing where no quota is set.
using TFirstLine = std::function<std::optional<std::string>(const std::filesystem::path&)>;
std::optional<unsigned> CgroupCpuLimit(std::string_view mountinfo, std::string_view cgroups, const TFirstLine& firstLine);

}  // namespace twinlace::batch
