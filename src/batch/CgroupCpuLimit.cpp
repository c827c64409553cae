/*
 * Works out how many processors the process's cgroups let it use, from the text of mountinfo, the
 * process's cgroup list and a callback that reads a file's first line. The list gives the
 * process's path in the v2 hierarchy and in the v1 one with the cpu controller. Each mount that
 * fits turns that path into a folder, and the walk from there up to the mount point keeps the
 * smallest limit met. With no limit found the result is empty.
 */
#include "Processors.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

namespace twinlace::batch {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in{std::string(text)};
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Compares whole tokens, so "cpu" is not found in "cpuset,cpuacct".
bool HasToken(std::string_view list, std::string_view token) {
    const auto tokens = Split(list, ',');
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

// The whole text must be one number: "max" or a value too large for long long gives nothing, while
// "-1" parses and is left for Processors to turn down.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<unsigned> Processors(std::optional<long long> quota, std::optional<long long> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    // Rounds up: 150000 over 100000 gives (150000 + 99999) / 100000 = 2.
    return static_cast<unsigned>(std::max(1LL, (*quota + *period - 1) / *period));
}

// cgroup v2: "max 100000" or "QUOTA PERIOD".
std::optional<unsigned> V2Limit(const fs::path& folder, const TFirstLine& firstLine) {
    const auto line = firstLine(folder / "cpu.max");
    if (!line) return std::nullopt;
    const auto fields = Split(*line, ' ');
    if (fields.size() != 2 || fields[0] == "max") return std::nullopt;
    return Processors(Number(fields[0]), Number(fields[1]));
}

// cgroup v1: a quota of -1 is none.
std::optional<unsigned> V1Limit(const fs::path& folder, const TFirstLine& firstLine) {
    const auto quota = firstLine(folder / "cpu.cfs_quota_us"), period = firstLine(folder / "cpu.cfs_period_us");
    if (!quota || !period) return std::nullopt;
    return Processors(Number(*quota), Number(*period));
}

// The folder of this process's cgroup `cgroup` under a mount of its
// hierarchy that shows the hierarchy from `root` on.
fs::path CgroupFolder(const fs::path& mountPoint, const std::string& root, const std::string& cgroup) {
    // The closing slash keeps "/a/bc" from passing as below "/a/b". With that root, "/a/b/c" gives
    // "c" under the mount point, and "/a/b" itself gives the mount point.
    const std::string prefix = root == "/" ? root : root + "/";
    if (!cgroup.starts_with(prefix)) return mountPoint;  // a namespace that shows the cgroup as its root
    const std::string below = cgroup.substr(prefix.size());
    return below.empty() ? mountPoint : mountPoint / below;
}

}  // namespace

std::optional<unsigned> CgroupCpuLimit(std::string_view mountinfo, std::string_view cgroups, const TFirstLine& firstLine) {
    std::optional<std::string> v2Cgroup, v1CpuCgroup;
    for (const auto& line : Split(cgroups, '\n')) {
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) v2Cgroup = path;
        else if (HasToken(controllers, "cpu")) v1CpuCgroup = path;
    }
    std::optional<unsigned> limit;
    for (const auto& line : Split(mountinfo, '\n')) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const auto fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // The optional fields vary in number, so the type is found from the dash. This test makes
        // fields[4] and dash[3] valid, and drops a line with no dash, where the distance is 0.
        if (fields.size() < 5 || fields.end() - dash < 4) continue;
        const std::string& type = dash[1];
        const bool v2 = type == "cgroup2" && v2Cgroup, v1 = type == "cgroup" && v1CpuCgroup && HasToken(dash[3], "cpu");
        if (!v2 && !v1) continue;
        const fs::path mountPoint = fields[4];
        // From the process's own cgroup up to the hierarchy's top as mounted.
        for (fs::path folder = CgroupFolder(mountPoint, fields[3], v2 ? *v2Cgroup : *v1CpuCgroup);;
             folder = folder.parent_path()) {
            const auto here = v2 ? V2Limit(folder, firstLine) : V1Limit(folder, firstLine);
            // A parent's quota binds its children too: 4 here and 2 one folder up give 2.
            if (here) limit = std::min(limit.value_or(*here), *here);
            // The root folder is its own parent, so the second test ends a walk that never meets
            // the mount point.
            if (folder == mountPoint || folder == folder.root_path()) break;
        }
    }
    return limit;
}

}  // namespace twinlace::batch
