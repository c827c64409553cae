// Arbitrary bytes through the probe and the metadata reader, from memory: they
// must end, not crash, never claim samples beyond the end of the input, and
// never take a metadata chunk over the size limit.
#include <twinlace/WaveInfo.h>
#include <twinlace/WaveMetadata.h>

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

    in.clear();
    const twinlace::TWaveMetadata metadata = twinlace::ReadWaveMetadata(in);
    for (const auto* body : {&metadata.bext, &metadata.ixml, &metadata.listInfo})
        if (*body && (*body)->size() > twinlace::LargestMetadataChunkBytes) std::abort();
    return 0;
}
