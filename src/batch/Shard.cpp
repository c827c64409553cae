#include "Shard.h"

#include <twinlace/PathEncoding.h>

#include <charconv>
#include <cstdlib>

namespace twinlace::batch {

// FNV-1a over the bytes, fixed for ever, then MurmurHash3's 64-bit finaliser:
// FNV's low bits depend only on the bytes' low bits, so without it names
// that differ in "take1" and "take5" would always share a shard of four.
std::uint64_t StableHash(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccd;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53;
    hash ^= hash >> 33;
    return hash;
}

namespace {

std::optional<unsigned> WholeVariable(const TEnvironment& environment, const char* name) {
    const auto text = environment(name);
    return text ? ParseWhole(*text) : std::nullopt;
}

}  // namespace

std::optional<unsigned> ParseWhole(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TShard> ParseShard(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto index = ParseWhole(text.substr(0, slash));
    const auto count = ParseWhole(text.substr(slash + 1));
    if (!index || !count || *index >= *count) return std::nullopt;
    return TShard{*index, *count};
}

std::string ShardText(const TShard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

TEnvironment SystemEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

std::variant<TShard, std::string> ShardFromEnvironment(const TEnvironment& environment, std::optional<unsigned> count) {
    if (environment("SLURM_ARRAY_TASK_ID")) {
        const auto id = WholeVariable(environment, "SLURM_ARRAY_TASK_ID");
        // Told the whole array's size, a task is its own ID's share, also when
        // it is resubmitted alone (--array=3): the array is numbered from 0.
        if (count) {
            if (!id || *id >= *count)
                return std::string("SLURM_ARRAY_TASK_ID is not below --shard-count: number the array from 0 (--array=0-") +
                       std::to_string(*count - 1) + ")";
            return TShard{*id, *count};
        }
        const auto tasks = WholeVariable(environment, "SLURM_ARRAY_TASK_COUNT");
        // An array numbered 1-4 is as good as 0-3; one with gaps (0-6:2) cannot be told apart from a partial one.
        const auto first = environment("SLURM_ARRAY_TASK_MIN") ? WholeVariable(environment, "SLURM_ARRAY_TASK_MIN") : 0u;
        const auto last = WholeVariable(environment, "SLURM_ARRAY_TASK_MAX");
        if (!id || !tasks || !first || *id < *first)
            return std::string("SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT give no shard");
        if (last && *last - *first + 1 != *tasks)
            return std::string("the Slurm array's task IDs have gaps: submit it as --array=0-") + std::to_string(*tasks - 1);
        if (*id - *first >= *tasks) return std::string("SLURM_ARRAY_TASK_ID is past the array's task count");
        // A task resubmitted alone would take the whole plan as shard 0/1.
        if (*tasks == 1 && *id != 0)
            return "this Slurm array has one task, SLURM_ARRAY_TASK_ID " + std::to_string(*id) +
                   ": to rerun one share of a larger array, give --shard-count N (the whole array's tasks)";
        return TShard{*id - *first, *tasks};
    }
    if (environment("JOB_COMPLETION_INDEX")) {
        const auto index = WholeVariable(environment, "JOB_COMPLETION_INDEX");
        if (!count) return std::string("JOB_COMPLETION_INDEX gives this task's index; --shard-count must give the Job's completions");
        if (!index || *index >= *count) return std::string("JOB_COMPLETION_INDEX is not below --shard-count");
        return TShard{*index, *count};
    }
    return std::string("--shard auto found neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX");
}

bool InShard(const std::filesystem::path& key, const TShard& shard) {
    return StableHash(PathToText(key.lexically_normal())) % shard.count == shard.index;
}

}  // namespace twinlace::batch
