#include "StereoHeader.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace twinlace {
namespace {

unsigned char* WriteId(unsigned char* p, const char (&id)[5]) {
    std::memcpy(p, id, 4);
    return p + 4;
}

}  // namespace

std::array<unsigned char, StereoHeaderBytes> MakeStereoHeader(const TWaveInfo& left, std::uint32_t dataBytes) {
    const auto frameBytes = static_cast<std::uint16_t>(2 * left.nBlockAlign);
    // Derived rather than copied, so a mono file with a wrong byte rate still
    // gives a consistent stereo header; it saturates instead of wrapping.
    const auto byteRate = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{left.nSamplesPerSec} * frameBytes, 0xFFFFFFFFu));

    std::array<unsigned char, StereoHeaderBytes> header{};
    unsigned char* p = header.data();
    p = WriteId(p, "RIFF");
    p = WriteLe32(p, 36 + dataBytes);
    p = WriteId(p, "WAVE");
    p = WriteId(p, "fmt ");
    p = WriteLe32(p, 16);
    p = WriteLe16(p, left.wFormatTag);
    p = WriteLe16(p, 2);
    p = WriteLe32(p, left.nSamplesPerSec);
    p = WriteLe32(p, byteRate);
    p = WriteLe16(p, frameBytes);
    p = WriteLe16(p, static_cast<std::uint16_t>(left.wBitsPerSample));
    p = WriteId(p, "data");
    WriteLe32(p, dataBytes);
    return header;
}

}  // namespace twinlace
