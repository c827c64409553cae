#pragma once

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace twinlace {

// One integer sample as its container of `Bytes` holds it, signed (8-bit
// samples are offset by 128); full scale is 2^(8 × Bytes − 1).
template <std::size_t Bytes>
std::int32_t IntegerSampleAt(const unsigned char* at) {
    if constexpr (Bytes == 1) return static_cast<std::int32_t>(at[0]) - 128;
    if constexpr (Bytes == 2) return static_cast<std::int16_t>(ReadLe16(at));
    if constexpr (Bytes == 3)
        return static_cast<std::int32_t>(std::uint32_t{at[0]} << 8 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 24) / 256;
    if constexpr (Bytes == 4) return static_cast<std::int32_t>(ReadLe32(at));
}

}  // namespace twinlace
