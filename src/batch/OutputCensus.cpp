/*
 * Finds output names that occur more than once by sorting their hashes. Count gathers them and
 * Close sorts them and picks out the repeats; Shared and Counted are binary searches, so they need
 * Close first.
 */
#include "OutputCensus.h"

#include "Shard.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/PathEncoding.h>

#include <algorithm>

namespace twinlace::batch {
namespace {

std::uint64_t KeyOf(const std::filesystem::path& output) {
    return StableHash(PathToText(CaseFolded(output.filename())));
}

}  // namespace

void TOutputCensus::Count(const std::filesystem::path& output) {
    names_.push_back(KeyOf(output));
}

void TOutputCensus::Close() {
    std::sort(names_.begin(), names_.end());
    // With 3, 5, 5, 5, 9 the search stops at the first 5, stores it once and jumps to 9, so
    // shared_ comes out sorted without repeats.
    for (auto at = names_.begin(); (at = std::adjacent_find(at, names_.end())) != names_.end();) {
        shared_.push_back(*at);
        at = std::upper_bound(at, names_.end(), *at);
    }
    names_.shrink_to_fit();
}

bool TOutputCensus::Shared(const std::filesystem::path& output) const {
    return std::binary_search(shared_.begin(), shared_.end(), KeyOf(output));
}

bool TOutputCensus::Counted(const std::filesystem::path& output) const {
    return std::binary_search(names_.begin(), names_.end(), KeyOf(output));
}

}  // namespace twinlace::batch
