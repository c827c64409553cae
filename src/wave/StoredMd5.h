#pragma once

#include "Chunk.h"
#include "FileIo.h"
#include "Md5.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinlace {

// The `MD5 ` chunk a writer stores: its digest is zero in the header and
// filled in once the samples are written, so they are hashed as they go out
// and never read again.
class TStoredMd5 {
public:
    // Adds the chunk, last, to the metadata written in front of the samples.
    static void Reserve(std::vector<TChunk>& metadata);

    // For a header made with the reserved chunk last.
    explicit TStoredMd5(std::size_t headerBytes);
    void Add(const unsigned char* bytes, std::size_t count) { md5_.Add(bytes, count); }
    // Writes the digest into the header of `file`; gives it.
    TMd5Digest Store(TSaveFile& file);

private:
    std::int64_t digestPosition_;
    TMd5 md5_;
};

}  // namespace twinlace
