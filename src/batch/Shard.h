#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace twinlace::batch {

// One of `count` disjoint shares of a batch's plan, numbered from 0.
struct TShard {
    unsigned index = 0;
    unsigned count = 1;

    bool operator==(const TShard&) const = default;
};

// A hash of the bytes that every task, on every machine, agrees on.
std::uint64_t StableHash(std::string_view bytes);

// A whole number in decimal digits and nothing else.
std::optional<unsigned> ParseWhole(std::string_view text);

// "K/N" with K < N; nothing when the text is not that.
std::optional<TShard> ParseShard(std::string_view text);

// "K/N".
std::string ShardText(const TShard& shard);

// A variable of the environment the run was started in, if set.
using TEnvironment = std::function<std::optional<std::string>(const char* name)>;
TEnvironment SystemEnvironment();

// The shard a scheduler gave this task (--shard auto): a Slurm array task's
// place in its array (its ID out of `count` when --shard-count gives the
// whole array's size, so a task rerun alone keeps its share), or a Kubernetes
// indexed Job's completion index out of `count`. Gives why there is none.
std::variant<TShard, std::string> ShardFromEnvironment(const TEnvironment& environment, std::optional<unsigned> count);

// Whether the item known by `key` (its output, or its own path) falls to
// `shard`: a hash of the path's bytes, the same on every machine and in any
// order of the listing, shares the items out.
bool InShard(const std::filesystem::path& key, const TShard& shard);

}  // namespace twinlace::batch
