// Arbitrary bytes through the probe, from memory: it must end, not crash, and
// never claim samples beyond the end of the input.
#include "WaveInfo.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const twinlace::TWaveInfo info = twinlace::ReadWaveInfo(in);
    const auto length = static_cast<std::int64_t>(size);
    const bool sound = info.DataPosition == twinlace::NoDataChunk
                           ? info.DataSize == twinlace::NoDataChunk
                           : info.DataPosition >= 0 && info.DataSize >= 0 && info.DataPosition + info.DataSize <= length;
    if (!sound) std::abort();
    return 0;
}
