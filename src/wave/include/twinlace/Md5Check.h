#pragma once

#include "Md5.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace twinlace {

// What a file's `MD5 ` chunk says of its samples; Damaged when the file's
// structure does not hold, whatever its samples hash to.
enum class TMd5Verdict { Matches, Differs, Missing, Damaged };
struct TMd5Check {
    TMd5Verdict verdict = TMd5Verdict::Missing;
    TMd5Digest stored{};  // as the chunk holds it
    TMd5Digest actual{};  // of the data chunk's bytes now
    std::string damage;   // what does not hold, naming the file
};

// Checks the file's structure (its sizes add up to the file, one fmt chunk
// that agrees with itself, one data chunk of whole frames, an MD5 chunk of 16
// bytes), then reads the `MD5 ` chunk and hashes the data chunk, front to
// back, until `stop`. Throws TWaveError when the file cannot be read or is no
// WAVE file; TCancelled when stopped.
TMd5Check CheckStoredMd5(const std::filesystem::path& file, const std::atomic<bool>* stop = nullptr);

}  // namespace twinlace
