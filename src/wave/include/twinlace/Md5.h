#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace twinlace {

using TMd5Digest = std::array<unsigned char, 16>;

// MD5 of bytes given in any number of pieces, by the system's implementation
// (libcrypto, or BCrypt on Windows). Archives store it to prove samples unchanged.
class TMd5 {
public:
    TMd5();
    ~TMd5();
    TMd5(const TMd5&) = delete;
    TMd5& operator=(const TMd5&) = delete;

    void Add(const unsigned char* bytes, std::size_t count);
    // The digest of everything added; the object is spent.
    TMd5Digest Finish();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// 32 lower-case hexadecimal digits, as md5sum prints them.
std::string HexDigits(const TMd5Digest& digest);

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
