// How many workers `-j 0` starts: the processors this process may use.
#include "CliOptions.h"
#include "Processors.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <map>

namespace twinlace::cli {
namespace {

using batch::CgroupCpuLimit;

// Limited to the first `count` processors it may use, the calling thread
// (and so the parse on it) sees `count`, or fewer where this machine's
// cgroup quota grants less; the mask is restored after.
TEST(UsableProcessors, FollowTheAffinityMask) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const unsigned all = static_cast<unsigned>(CPU_COUNT(&allowed));
    const unsigned usable = batch::UsableProcessors();  // the affinity's, or the quota's if less
    ASSERT_LE(usable, all);
    for (unsigned count : {1u, 2u}) {
        if (count > all) GTEST_SKIP() << "this process may use " << all << " processor(s)";
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < static_cast<int>(count); ++cpu)
            if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &fewer), ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
        const TCliRequest parsed = ParseArguments({"--batch", "-j", "0", "."});
        ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
        EXPECT_EQ(std::get<TBatchRequest>(parsed).jobs, std::min(count, usable));
    }
}

// A quota's share of processors, rounded up, the least along the cgroup's
// path, in either hierarchy, as /proc shows them on hosts and in containers.
TEST(UsableProcessors, CgroupQuotasAreFoundAlongThePath) {
    const std::string v1 = "30 25 0:26 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:11 - cgroup cgroup rw,cpu,cpuacct\n"
                           "31 25 0:27 / /sys/fs/cgroup/cpuset rw,nosuid shared:12 - cgroup cgroup rw,cpuset\n";
    const std::string v2 = "29 25 0:25 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
    struct Case {
        const char* name;
        std::string mountinfo, cgroups;
        std::map<std::string, std::string> files;
        std::optional<unsigned> limit;
    };
    const Case cases[] = {
        {"v2, a job's quota of 2.5 processors", v2, "0::/system.slice/job.scope\n",
         {{"/sys/fs/cgroup/system.slice/job.scope/cpu.max", "250000 100000"}, {"/sys/fs/cgroup/system.slice/cpu.max", "max 100000"}},
         3},
        {"v2, the parent's quota is less", v2, "0::/a/b\n",
         {{"/sys/fs/cgroup/a/b/cpu.max", "400000 100000"}, {"/sys/fs/cgroup/a/cpu.max", "100000 100000"}}, 1},
        {"v2 without a quota", v2, "0::/a\n", {{"/sys/fs/cgroup/a/cpu.max", "max 100000"}}, std::nullopt},
        {"v2 in a container, its own cgroup shown as the root", v2, "0::/\n", {{"/sys/fs/cgroup/cpu.max", "200000 100000"}}, 2},
        {"v1, cpu with cpuacct", v1, "5:cpuset:/\n4:cpu,cpuacct:/slurm/uid_0/job_7\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_0/job_7/cpu.cfs_quota_us", "200000"},
          {"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_0/job_7/cpu.cfs_period_us", "100000"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000"}},
         2},
        {"v1 mounted from a folder of the hierarchy", "40 25 0:26 /docker/c1 /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n",
         "1:cpu:/docker/c1\n",
         {{"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "50000"}, {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000"}}, 1},
        {"v1 without a quota", v1, "4:cpu,cpuacct:/\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1"}, {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000"}},
         std::nullopt},
        {"no cgroup file system", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n", "0::/\n", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto firstLine = [&](const std::filesystem::path& path) -> std::optional<std::string> {
            const auto found = c.files.find(path.string());
            if (found == c.files.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(CgroupCpuLimit(c.mountinfo, c.cgroups, firstLine), c.limit) << c.name;
    }
}

}  // namespace
}  // namespace twinlace::cli
