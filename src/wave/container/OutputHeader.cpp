/*
 * Lays out all that stands in front of an output file's samples, up to and including the data
 * chunk's identifier and size. OutputFormatOf merges the channel files' summaries into one format.
 * LayOutHeader first computes the size of the whole file from it, because that decides between
 * RIFF and RF64, and then appends the chunks in order. On the way it records where the digest and
 * loudness fields lie.
 */
#include "OutputHeader.h"

#include "BextFields.h"
#include "ByteOrder.h"
#include "Md5.h"
#include "WaveFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace twinlace {
namespace {

namespace wf = wave_format;

constexpr std::size_t ChunkHeaderBytes = 8;

// A growing byte buffer. A chunk's body is built in one buffer and then handed to Chunk of
// another, so its size is known when the chunk header is written.
class THeaderBytes {
public:
    void Id(std::string_view id) { Bytes(id.data(), id.size()); }
    void U16(std::uint16_t value) { WriteLe16(Grow(2), value); }
    void U32(std::uint32_t value) { WriteLe32(Grow(4), value); }
    void U64(std::uint64_t value) { WriteLe64(Grow(8), value); }
    void Guid(const wf::TGuid& guid) { Bytes(guid.data(), guid.size()); }
    void Chunk(std::string_view id, const THeaderBytes& body) { Chunk(id, body.bytes_); }
    // A body of odd size is followed by a pad byte that its size does not count.
    template <typename TBody>
    void Chunk(std::string_view id, const TBody& body) {
        Id(id);
        // Cut to 32 bits, so a body has to stay below 4 GiB.
        U32(static_cast<std::uint32_t>(body.size()));
        Bytes(body.data(), body.size());
        // A body of 5 bytes states 5 but takes 8 + 5 + 1 = 14.
        if (body.size() % 2 == 1) *Grow(1) = 0;
    }
    std::size_t Size() const { return bytes_.size(); }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

private:
    // Room for `count` more bytes at the end.
    unsigned char* Grow(std::size_t count) {
        // The pointer given back holds only until the next call, as resizing may move the bytes.
        const std::size_t end = bytes_.size();
        bytes_.resize(end + count);
        return bytes_.data() + end;
    }
    void Bytes(const void* from, std::size_t count) {
        // An empty body may come with a null pointer, which memcpy must not be given.
        if (count > 0) std::memcpy(Grow(count), from, count);
    }
    std::vector<unsigned char> bytes_;
};

std::uint32_t Saturated32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFF));
}

// The body comes to 16 bytes for PCM, 18 for float and 40 for the extensible form.
THeaderBytes FmtBody(const TOutputFormat& format) {
    const bool isFloat = format.coding == TSampleCoding::Float;
    const auto frameBytes = static_cast<std::uint16_t>(format.FrameBytes());
    THeaderBytes fmt;
    // The extensible tag hides the coding, which the GUID further down then states.
    fmt.U16(format.extensible ? wf::ExtensibleTag : isFloat ? wf::IeeeFloatTag : wf::PcmTag);
    fmt.U16(format.channels);
    fmt.U32(format.sampleRate);
    // Derived rather than copied, so a mono file with a wrong byte rate still
    // gives a consistent stereo header; it saturates instead of wrapping.
    fmt.U32(Saturated32(std::uint64_t{format.sampleRate} * frameBytes));
    fmt.U16(frameBytes);
    fmt.U16(format.bitsPerSample);
    if (format.extensible) {
        fmt.U16(wf::ExtensibleCbSize);
        fmt.U16(format.validBits);
        fmt.U32(format.channelMask);
        if (format.ambisonic) fmt.Guid(isFloat ? wf::AmbisonicFloatSubFormat : wf::AmbisonicPcmSubFormat);
        else fmt.Guid(isFloat ? wf::IeeeFloatSubFormat : wf::PcmSubFormat);
    } else if (isFloat) {
        fmt.U16(0);  // cbSize: no extension
    }
    return fmt;
}

}  // namespace

std::uint64_t TOutputFormat::DataBytes() const {
    // Multiplied in 64 bits: 1,000,000,000 frames of 6 bytes are 6,000,000,000, more than 32 bits
    // hold.
    return static_cast<std::uint64_t>(frames) * FrameBytes();
}

std::uint64_t TOutputFormat::PaddedDataBytes() const {
    return DataBytes() + DataBytes() % 2;
}

std::uint32_t TOutputFormat::FrameBytes() const {
    return std::uint32_t{channels} * sampleBytes;
}

// Needs at least one channel and a block size other than zero in the first. Coding, rate and
// length come from that first channel; the bit depths are the largest found in any.
TOutputFormat OutputFormatOf(const std::vector<TWaveInfo>& channels, std::uint32_t channelMask) {
    const TWaveInfo& first = channels.front();
    TOutputFormat format;
    format.coding = first.Coding;
    format.channels = static_cast<std::uint16_t>(channels.size());
    format.channelMask = channelMask;
    // More than two channels need the channel mask, which only the extensible form has; a single
    // extensible input also brings it about, in the loop below.
    format.extensible = channels.size() > 2;
    format.sampleRate = first.nSamplesPerSec;
    // Channels that passed the checks: a sample fills the block, and only whole frames count.
    format.sampleBytes = first.nBlockAlign;
    // Whole frames only: 1000 bytes at 3 a frame give 333.
    format.frames = first.DataSize / first.nBlockAlign;
    for (const TWaveInfo& channel : channels) {
        format.extensible = format.extensible || channel.wFormatTag == wf::ExtensibleTag;
        format.bitsPerSample = std::max(format.bitsPerSample, static_cast<std::uint16_t>(channel.wBitsPerSample));
        format.validBits = std::max(format.validBits, channel.wValidBitsPerSample);
    }
    return format;
}

std::vector<unsigned char> MakeOutputHeader(const TOutputFormat& format, const std::vector<TChunk>& extra,
                                            std::uint64_t largestRiffSize) {
    return LayOutHeader(format, extra, largestRiffSize).bytes;
}

TOutputHeader LayOutHeader(const TOutputFormat& format, const std::vector<TChunk>& extra, std::uint64_t largestRiffSize) {
    const THeaderBytes fmt = FmtBody(format);
    const bool hasFact = format.coding == TSampleCoding::Float;
    const std::uint64_t dataBytes = format.DataBytes();
    const auto frames = static_cast<std::uint64_t>(format.frames);

    // "WAVE", the chunks in front of the samples, then the samples.
    std::uint64_t extraBytes = 0;
    // Has to agree with what Chunk writes: header, body and the pad byte of an odd body.
    for (const auto& chunk : extra) extraBytes += ChunkHeaderBytes + chunk.body.size() + chunk.body.size() % 2;
    const std::size_t factChunkBytes = hasFact ? ChunkHeaderBytes + 4 : 0;
    // Counts everything behind the first 8 bytes: 1000 frames of 16-bit stereo PCM without extra
    // chunks give 4 + 8 + 16 + 8 + 4000 = 4036.
    const std::uint64_t riffSize =
        4 + ChunkHeaderBytes + fmt.Size() + factChunkBytes + extraBytes + ChunkHeaderBytes + format.PaddedDataBytes();
    // A size equal to the limit still gives RIFF. The limit itself must fit in 32 bits, or the
    // cast below would cut the size.
    const bool rf64 = riffSize > largestRiffSize;

    THeaderBytes header;
    header.Id(rf64 ? "RF64" : "RIFF");
    header.U32(rf64 ? wf::SizeInDs64 : static_cast<std::uint32_t>(riffSize));
    header.Id("WAVE");
    if (rf64) {
        THeaderBytes ds64;
        // `riffSize` was summed without the ds64 chunk, so its header and body are added here.
        ds64.U64(riffSize + ChunkHeaderBytes + wf::Ds64FixedBytes);
        ds64.U64(dataBytes);
        ds64.U64(frames);
        ds64.U32(0);  // no other chunk needs a 64-bit size
        header.Chunk("ds64", ds64);
    }
    header.Chunk("fmt ", fmt);
    if (hasFact) {
        THeaderBytes fact;
        fact.U32(frames > 0xFFFFFFFF ? wf::SizeInDs64 : static_cast<std::uint32_t>(frames));
        header.Chunk("fact", fact);
    }
    std::vector<THeaderSlot> slots;
    // Only the first slot of a name is kept; a later chunk of the same kind is written but not
    // recorded.
    const auto declare = [&](TSlotName name, std::size_t at, std::size_t bytes) {
        if (std::none_of(slots.begin(), slots.end(), [&](const THeaderSlot& slot) { return slot.name == name; }))
            slots.push_back({name, at, bytes});
    };
    for (const auto& chunk : extra) {
        // Taken before the chunk is appended: its header starts at the present end, its body 8
        // bytes on.
        const std::size_t body = header.Size() + ChunkHeaderBytes;
        if (chunk.id == Md5ChunkId) declare(TSlotName::Md5Digest, body, sizeof(TMd5Digest));
        // HoldsLoudness ensures at least 602 bytes, so the ten at 412 lie inside the body.
        if (chunk.id == "bext" && bext_fields::HoldsLoudness(chunk.body))
            declare(TSlotName::BextLoudness, body + bext_fields::LoudnessOffset, bext_fields::LoudnessBytes);
        header.Chunk(chunk.id, chunk.body);
    }
    // Written without Chunk, as the samples follow outside this buffer. The size leaves out the
    // pad byte of odd data, while `riffSize` counts it.
    header.Id("data");
    header.U32(rf64 ? wf::SizeInDs64 : static_cast<std::uint32_t>(dataBytes));
    return {header.Take(), std::move(slots), rf64 ? TContainer::Rf64 : TContainer::Riff};
}

}  // namespace twinlace
