#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>

namespace twinlace::test {

// Waits until `process` holds a file in `folder` open for writing (named or
// not yet) that has at least `bytes` bytes: a point in a run found on the file
// system, not guessed by a clock. False when the process ends, or a minute
// passes, first.
bool WaitUntilWriting(pid_t process, const std::filesystem::path& folder, std::uint64_t bytes = 0);

}  // namespace twinlace::test
