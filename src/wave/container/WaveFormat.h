#pragma once

#include <array>
#include <cstdint>

// Codes and identifiers of the fmt chunk shared by the probe and the header writer.
namespace twinlace::wave_format {

inline constexpr std::uint16_t PcmTag = 1;
inline constexpr std::uint16_t IeeeFloatTag = 3;
inline constexpr std::uint16_t ExtensibleTag = 0xFFFE;

// Bytes of the fmt body in each shape: plain, plain with cbSize, extensible.
inline constexpr std::uint32_t PlainFmtBytes = 16;
inline constexpr std::uint32_t FmtWithCbSizeBytes = 18;
inline constexpr std::uint32_t ExtensibleFmtBytes = 40;
inline constexpr std::uint16_t ExtensibleCbSize = ExtensibleFmtBytes - FmtWithCbSizeBytes;

using TGuid = std::array<unsigned char, 16>;
inline constexpr TGuid PcmSubFormat = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
inline constexpr TGuid IeeeFloatSubFormat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Ambisonic B-format (the .amb convention): {00000001-0721-11D3-8644-C8C1CA000000}
// and its float form {00000003-...}; the samples are PCM or float all the same.
inline constexpr TGuid AmbisonicPcmSubFormat = {0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xD3, 0x11,
                                                0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
inline constexpr TGuid AmbisonicFloatSubFormat = {0x03, 0x00, 0x00, 0x00, 0x21, 0x07, 0xD3, 0x11,
                                                  0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};

inline constexpr std::uint32_t FrontLeft = 0x1;
inline constexpr std::uint32_t FrontRight = 0x2;
inline constexpr std::uint32_t FrontCentre = 0x4;
inline constexpr std::uint32_t LowFrequency = 0x8;
inline constexpr std::uint32_t BackLeft = 0x10;
inline constexpr std::uint32_t BackRight = 0x20;
inline constexpr std::uint32_t SideLeft = 0x200;
inline constexpr std::uint32_t SideRight = 0x400;

// A 32-bit size field that says "the real size is in ds64" (and, in plain
// RIFF, "unknown": a streaming writer's placeholder).
inline constexpr std::uint32_t SizeInDs64 = 0xFFFFFFFF;
inline constexpr std::uint32_t Ds64FixedBytes = 28;  // riff, data and sample count, table length

}  // namespace twinlace::wave_format
