#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace twinlace::batch {

// The outputs of a whole run into one output folder, eight bytes a name:
// each set's output name as a file system that ignores case compares it,
// hashed. Which names are shared is known once all are counted, so two sets
// in folders far apart that would write one file are both refused without
// the run holding the whole tree. Two names that differ but hash alike, one
// chance in 2^64 a pair of names, are refused as shared: never one written
// over the other.
class TOutputCensus {
public:
    void Count(const std::filesystem::path& output);
    // After the last Count.
    void Close();
    bool Shared(const std::filesystem::path& output) const;
    bool Counted(const std::filesystem::path& output) const;

private:
    std::vector<std::uint64_t> names_;   // sorted once closed
    std::vector<std::uint64_t> shared_;  // sorted
};

}  // namespace twinlace::batch
