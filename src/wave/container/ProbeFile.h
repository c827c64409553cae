#pragma once

#include "Messages.h"
#include "WaveError.h"
#include "WaveInfo.h"

#include <filesystem>
#include <fstream>

namespace twinlace {

// Runs `probe` on the file at `path`, opened for probing; a read that fails
// inside it is reported as "Cannot read file <path>: <reason>".
template <typename TProbe>
auto ProbeFile(const std::filesystem::path& path, TProbe probe) {
    std::ifstream in = OpenForProbing(path);
    try {
        return probe(in);
    } catch (const TReadError& failure) {
        throw TWaveError(messages::CannotRead(path, failure.what()));
    }
}

}  // namespace twinlace
