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

// Sends `signal` to `process` mid-write, however fast or loaded the machine:
// once it writes as WaitUntilWriting finds, it is frozen (SIGSTOP), found
// still writing, sent the signal and let go on, so the signal meets it at
// that point of its run. False, with the process let go on unsignalled, when
// it ended or stopped writing first.
bool SignalWhileWriting(pid_t process, const std::filesystem::path& folder, int signal, std::uint64_t bytes = 0);

}  // namespace twinlace::test
