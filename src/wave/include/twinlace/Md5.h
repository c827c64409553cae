#pragma once

#include <array>
#include <cstddef>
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

}  // namespace twinlace
