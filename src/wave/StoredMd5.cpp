/*
 * Keeps an MD5 of the samples in the header in front of them, and checks the one a file holds. For
 * writing, a zero-filled chunk is reserved, its place is worked out from the header's length, and
 * Store overwrites the zeros after the last Add. For checking, one walk finds both the digest and
 * the samples, which are then hashed block by block and compared.
 */
#include "StoredMd5.h"

#include "ProbeFile.h"
#include "WaveChunks.h"
#include "WaveError.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace twinlace {

namespace {
constexpr std::size_t DataHeaderBytes = 8;
constexpr std::size_t VerifyBlockBytes = 1024 * 1024;
}  // namespace

std::string HexDigits(const TMd5Digest& digest) {
    std::string hex;
    for (const unsigned char byte : digest) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

void TStoredMd5::Reserve(std::vector<TChunk>& metadata) {
    metadata.push_back({"MD5 ", std::string(TMd5Digest{}.size(), '\0')});
}

// Counts back from the header's end, over the data chunk's identifier and size and then the
// 16-byte digest: a header of 100 bytes gives 76. The digest's even size means that no pad byte
// lies between.
TStoredMd5::TStoredMd5(std::size_t headerBytes)
    : digestPosition_(static_cast<std::int64_t>(headerBytes - DataHeaderBytes - TMd5Digest{}.size())) {}

TMd5Digest TStoredMd5::Store(TSaveFile& file) {
    const TMd5Digest digest = md5_.Finish();
    file.WriteAt(digestPosition_, digest.data(), digest.size());
    return digest;
}

TMd5Check CheckStoredMd5(const std::filesystem::path& file, const std::atomic<bool>* stop) {
    struct TFound {
        std::optional<TChunkLocation> stored, data;
    };
    const TFound found = ProbeFile(file, [](std::istream& in) {
        TFound chunks;
        const auto container = WalkWaveChunks(in, StreamLength(in), [&](std::string_view id, const TChunkLocation& chunk) {
            if (id == "MD5 " && !chunks.stored) chunks.stored = chunk;
            if (id == "data" && !chunks.data) chunks.data = chunk;
            // Goes on to the end, since the two chunks may come in either order.
            return false;
        });
        if (!container) chunks.data.reset();
        return chunks;
    });
    if (!found.data) throw TWaveError(messages::NotAWaveFile(file));
    TMd5Check check;
    if (!found.stored) return check;
    // The read below fills a digest of fixed size, so any other size is refused first.
    if (found.stored->size != check.stored.size()) throw TWaveError(messages::Md5ChunkSize(file, found.stored->size));

    TInputFile in(file);
    in.Seek(found.stored->position);
    in.ReadExactly(check.stored.data(), check.stored.size());
    in.Seek(found.data->position);
    in.AdviseSequential(found.data->position, static_cast<std::int64_t>(found.data->size));
    TMd5 md5;
    std::vector<unsigned char> block(VerifyBlockBytes);
    for (std::uint64_t left = found.data->size; left > 0;) {
        StopIfAsked(stop);
        // The last read is cut to what is left: 2.5 MiB go as 1, 1 and 0.5 MiB. Empty data skips
        // the loop and gives the MD5 of no bytes.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        in.ReadExactly(block.data(), count);
        md5.Add(block.data(), count);
        left -= count;
    }
    check.actual = md5.Finish();
    check.verdict = check.actual == check.stored ? TMd5Verdict::Matches : TMd5Verdict::Differs;
    return check;
}

}  // namespace twinlace
