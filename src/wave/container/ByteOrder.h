/*
 * Reads and writes unsigned integers byte by byte, lowest byte first, so neither the host's byte
 * order nor the pointer's alignment matters. The 64-bit functions join two 32-bit halves, low half
 * first. Nothing is bounds-checked: the caller provides the room. Writers return the position
 * behind what they wrote, so calls can follow on from each other.
 */
#pragma once

#include <cstdint>

namespace twinlace {

// WAV integers are little-endian whatever the host.
inline std::uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLe32(const unsigned char* p) {
    // Widened before the shift, since a top byte of 0x80 or more would not fit a signed int when
    // shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t ReadLe64(const unsigned char* p) {
    return static_cast<std::uint64_t>(ReadLe32(p)) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

inline unsigned char* WriteLe16(unsigned char* p, std::uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    return p + 2;
}

inline unsigned char* WriteLe32(unsigned char* p, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<unsigned char>(value >> shift);
    return p;
}

inline unsigned char* WriteLe64(unsigned char* p, std::uint64_t value) {
    p = WriteLe32(p, static_cast<std::uint32_t>(value));
    return WriteLe32(p, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace twinlace
