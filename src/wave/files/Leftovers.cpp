#include "Leftovers.h"

#include "FileSystem.h"
#include "HeldFolder.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

namespace twinlace {

namespace fs = std::filesystem;

std::string StandInName(std::uint32_t number) {
    // Sixteen characters and the closing zero: 255 gives ".twl000000ff.tmp".
    char name[17];
    std::snprintf(name, sizeof name, ".twl%08x.tmp", static_cast<unsigned>(number));
    return name;
}

bool IsStandInName(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.size() != 16 || !name.starts_with(".twl") || !name.ends_with(".tmp")) return false;
    // Positions 4 to 11 hold the number; capital digits pass too.
    for (std::size_t at = 4; at < 12; ++at)
        if (!std::isxdigit(static_cast<unsigned char>(name[at]))) return false;
    return true;
}

namespace {

// A writer's lock is the test of a holder; the day is for file systems whose
// locks do not reach other machines.
bool OldStandIn(const fs::path& named, const TPlace& place) {
    std::error_code error;
    if (!IsStandInName(named) || !fs::is_regular_file(platform::Status(place, false, error))) return false;
    TFileState state;
    // A file whose state cannot be read counts as not old, so it is kept.
    if (!platform::StateAt(place, state)) return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(state.modifiedNs)));
    // A time in the future gives a negative age, which also keeps the file.
    return std::chrono::system_clock::now() - modified >= std::chrono::hours(24);
}

}  // namespace

bool IsAbandonedStandIn(const fs::path& named) {
    const TPlace place = PlaceOf(named);
    return OldStandIn(named, place) && !platform::IsHeld(place);
}

bool RemoveAbandonedStandIn(const fs::path& named) {
    const TPlace place = PlaceOf(named);
    return OldStandIn(named, place) && platform::RemoveUnlessHeld(place);
}

}  // namespace twinlace
