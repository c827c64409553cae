/*
 * Compares the MD5 digest a wave file carries in a chunk of its own with one worked out from its
 * samples. One scan of the chunks notes where the digest and the samples lie, then the structure
 * is checked, and only a file that passes has its samples read. Damage comes back as a verdict
 * with its message, while a file that is no wave file at all throws. Those checks also come first
 * for a file without a digest, so its damage is still reported.
 */
#include "Md5Check.h"

#include "ByteBuffer.h"
#include "ByteOrder.h"
#include "ChannelCheck.h"
#include "FileIo.h"
#include "Messages.h"
#include "OutputHeader.h"
#include "ProbeFile.h"
#include "WaveChunks.h"
#include "WaveError.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace twinlace {

namespace {

// The most read at once, and so the most hashed between two looks at the stop flag.
constexpr std::size_t VerifyBlockBytes = 1024 * 1024;

// The file's length as its outermost header states it: RIFF's size, RF64's
// from its ds64 (which must come first), W64's own 64-bit size.
std::optional<std::uint64_t> StatedLength(std::istream& in, TContainer container) {
    // 28 bytes reach the end of the furthest field needed: in RF64 the ds64 chunk starts at 12,
    // and its 64-bit size field fills bytes 20 to 27.
    std::array<unsigned char, 28> header{};
    if (ReadAt(in, 0, header.data(), header.size()) != header.size()) return std::nullopt;
    switch (container) {
    // RIFF's size leaves out its own first 8 bytes, so a stated 1036 means a file of 1044. It is
    // widened before the sum, which could otherwise wrap near 4 GiB.
    case TContainer::Riff: return std::uint64_t{ReadLe32(&header[4])} + 8;
    case TContainer::W64: return ReadLe64(&header[16]);
    case TContainer::Rf64:
    case TContainer::Bw64: return std::memcmp(&header[12], "ds64", 4) == 0 ? std::optional(ReadLe64(&header[20]) + 8) : std::nullopt;
    }
    return std::nullopt;
}

struct TFound {
    TWaveInfo info;
    std::optional<TChunkLocation> stored, data;
    std::optional<std::uint64_t> statedLength;
    std::uint64_t length = 0;
};

// What keeps the file's structure from holding, as a message naming it.
std::optional<std::string> StructureDamage(const std::filesystem::path& file, const TFound& found) {
    // The first test that fails gives the message, so the order decides which of several damages
    // is named.
    const std::string shown = messages::ShownPath(file);
    if (!found.info.Damage.empty()) return shown + " " + found.info.Damage;
    if (auto refusal = CheckInterleaved(file, found.info)) return *refusal;
    if (found.info.DataSize % found.info.nBlockAlign != 0)
        return shown + " " + messages::damage::PartialFrame(static_cast<std::uint64_t>(found.info.DataSize % found.info.nBlockAlign));
    // An empty optional is unequal to a length, so a file whose header states none is reported
    // here too.
    if (found.statedLength != found.length) return messages::LengthDisagrees(file, found.statedLength, found.length);
    if (found.stored && found.stored->size != TMd5Digest{}.size()) return messages::Md5ChunkSize(file, found.stored->size);
    return std::nullopt;
}

}  // namespace

TMd5Check CheckStoredMd5(const std::filesystem::path& file, const std::atomic<bool>* stop) {
    return ProbeFile(file, [&](TInputFile& in) {
        TFound found;
        // The first chunk of each kind is kept, so a duplicate later in the file changes nothing.
        found.info = ScanWave(in.Stream(), [&](std::string_view id, const TChunkLocation& chunk) {
            if (id == Md5ChunkId && !found.stored) found.stored = chunk;
            if (id == "data" && !found.data) found.data = chunk;
            return false;
        }).info;
        // A damaged file is named for its damage, as a combine or a split names it.
        if (found.info.Damage.empty() && (!found.data || !IsWaveFile(found.info))) throw TWaveError(messages::NotAWaveFile(file));
        found.length = static_cast<std::uint64_t>(in.Length());
        found.statedLength = StatedLength(in.Stream(), found.info.Container);
        TMd5Check check;
        if (auto damage = StructureDamage(file, found)) {
            check.verdict = TMd5Verdict::Damaged;
            check.damage = messages::WithoutAborting(std::move(*damage));
            return check;
        }
        if (!found.stored) return check;

        in.Seek(found.stored->position);
        in.ReadExactly(check.stored.data(), check.stored.size());
        // The samples as the probe takes them: a streaming writer's size of
        // 0xFFFFFFFF means "to the end of the file".
        const auto dataBytes = static_cast<std::uint64_t>(found.info.DataSize);
        in.Seek(found.info.DataPosition);
        in.AdviseSequential(found.info.DataPosition, found.info.DataSize);
        TMd5 md5;
        // A short file gets a buffer of its own size. With no samples the buffer is empty, the
        // loop is skipped and the digest is that of empty input.
        TByteBuffer block(static_cast<std::size_t>(std::min<std::uint64_t>(VerifyBlockBytes, dataBytes)));
        for (std::uint64_t left = dataBytes; left > 0;) {
            StopIfAsked(stop);
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
            in.ReadExactly(block.data(), count);
            md5.Add(block.data(), count);
            left -= count;
        }
        check.actual = md5.Finish();
        check.verdict = check.actual == check.stored ? TMd5Verdict::Matches : TMd5Verdict::Differs;
        return check;
    });
}

}  // namespace twinlace
