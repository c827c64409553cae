#pragma once

#include "WaveInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace twinlace {

// The first reason why the two channels cannot be combined, or nothing. The
// paths serve only to name a file in a message.
std::optional<std::string> CheckChannelPair(const std::filesystem::path& leftPath, const TWaveInfo& left,
                                            const std::filesystem::path& rightPath, const TWaveInfo& right);

// Refuses an output that is one of the channel files (also through another
// name: "./", a symbolic or a hard link), since writing it would destroy it.
std::optional<std::string> CheckOutputPath(const std::filesystem::path& output,
                                           const std::filesystem::path& left,
                                           const std::filesystem::path& right);

// Everything that refuses a combine before a file is touched, in order: the
// pair, then the output name.
std::optional<std::string> CheckCombine(const std::filesystem::path& output,
                                        const std::filesystem::path& leftPath,
                                        const std::filesystem::path& rightPath,
                                        const TWaveInfo& left,
                                        const TWaveInfo& right);

// For a pair that passed the check: bytes of one sample of one channel, and
// the whole frames the data chunk holds.
std::uint32_t SampleBytes(const TWaveInfo& channel);
std::int64_t FrameCount(const TWaveInfo& channel);

}  // namespace twinlace
