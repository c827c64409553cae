/*
 * Assembles WAV, RF64 and Wave64 images by joining strings. The little-endian helpers build on one
 * another, the chunk helpers put an identifier and size before a body, and the body builders
 * supply what goes inside. The wave builders then add the file header around chunks that are
 * already joined. Sizes are mostly computed from the strings passed in, but little is checked, so
 * a test can also build malformed files.
 */
#include "WavBytes.h"

namespace twinlace::test {

std::string Le16(std::uint16_t value) {
    // The low byte goes first, whatever the machine's own order: 0x1234 becomes the bytes 34 12.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value) {
    return Le16(static_cast<std::uint16_t>(value & 0xFFFF)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

std::string Le64(std::uint64_t value) {
    return Le32(static_cast<std::uint32_t>(value)) + Le32(static_cast<std::uint32_t>(value >> 32));
}

std::string Chunk(std::string_view id, std::string_view body) {
    return Chunk(id, static_cast<std::uint32_t>(body.size()), body);
}

std::string Chunk(std::string_view id, std::uint32_t size, std::string_view body) {
    // No pad byte follows an odd body, so a caller who wants one must add it, as LabelsBody does.
    return std::string(id) + Le32(size) + std::string(body);
}

std::string FmtBody(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                    std::uint16_t blockAlign, std::uint16_t bitsPerSample) {
    // The fourth field is the byte rate: 48000 frames of 3 bytes give 144000.
    return Le16(formatTag) + Le16(channels) + Le32(sampleRate) + Le32(sampleRate * blockAlign) +
           Le16(blockAlign) + Le16(bitsPerSample);
}

// The length is passed because these strings contain zero bytes, and a constructor without it
// would stop at the first.
const std::string PcmGuid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
const std::string AmbisonicPcmGuid("\x01\x00\x00\x00\x21\x07\xD3\x11\x86\x44\xC8\xC1\xCA\x00\x00\x00", 16);
const std::string FloatGuid("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);

std::string ExtensibleFmtBody(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t blockAlign,
                              std::uint16_t bitsPerSample, std::uint16_t validBits, std::string_view subFormat) {
    // 22 counts the extension bytes after that field: 2 for the valid bits, 4 for the mask and 16
    // for `subFormat`, which must therefore be 16 bytes long.
    return FmtBody(0xFFFE, channels, sampleRate, blockAlign, bitsPerSample) + Le16(22) + Le16(validBits) + Le32(4) +
           std::string(subFormat);
}

std::string BigWave(std::string_view chunks, std::uint64_t dataSize, std::string_view entries, std::string_view magic) {
    // The table length is a number of entries, not bytes: 24 bytes of `entries` are written as 2.
    const std::string ds64 = Le64(0) + Le64(dataSize) + Le64(0) + Le32(static_cast<std::uint32_t>(entries.size() / 12)) +
                             std::string(entries);
    return std::string(magic) + Le32(0xFFFFFFFF) + "WAVE" + Chunk("ds64", ds64) + std::string(chunks);
}

std::string RiffWave(std::string_view chunks) {
    // The size covers "WAVE" (4 bytes) and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + std::string(chunks);
}

std::string BextBody(std::string_view description, std::uint64_t timeReference, std::uint16_t version,
                     std::string_view history) {
    // `description` must not exceed 256 characters, or the unsigned subtraction wraps. The fixed
    // part is 256 + 82 + 8 + 2 + 64 bytes here, then 10 of loudness and 180 zeros, so `history`
    // starts at byte 602.
    std::string body = std::string(description) + std::string(256 - description.size(), '\0') + std::string(82, 'o') +
                       Le64(timeReference) + Le16(version) + std::string(64, 'u');
    for (std::uint32_t loudness : {0xFF10u, 0x0050u, 0xFFF0u, 0xFF20u, 0xFF18u}) body += Le16(static_cast<std::uint16_t>(loudness));
    return body + std::string(180, '\0') + std::string(history);
}

std::string CueBody(std::initializer_list<std::uint32_t> offsets) {
    std::string body = Le32(static_cast<std::uint32_t>(offsets.size()));
    std::uint32_t id = 0;
    for (std::uint32_t offset : offsets) {
        ++id;
        // Each marker takes 24 bytes and carries its offset twice, as position and as sample
        // offset; two markers make a body of 4 + 48 = 52 bytes.
        body += Le32(id) + Le32(offset) + "data" + Le32(0) + Le32(0) + Le32(offset);
    }
    return body;
}

std::string SamplerBody(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> loops) {
    // Nine 32-bit fields, 36 bytes, come before the loops, and the eighth is the loop count.
    std::string body = Le32(0) + Le32(0) + Le32(20833) + Le32(60) + Le32(0) + Le32(0) + Le32(0) +
                       Le32(static_cast<std::uint32_t>(loops.size())) + Le32(0);
    std::uint32_t id = 0;
    for (const auto& [start, end] : loops) body += Le32(++id) + Le32(0) + Le32(start) + Le32(end) + Le32(0) + Le32(0);
    return body;
}

std::string LabelsBody(std::initializer_list<std::string_view> labels) {
    std::string body = "adtl";
    std::uint32_t id = 0;
    for (std::string_view label : labels) {
        // The closing zero counts in the chunk size but the pad does not: "ab" gives 3 bytes of
        // text, a size of 7 and one pad byte.
        const std::string text = std::string(label) + std::string(1, '\0');
        body += Chunk("labl", Le32(++id) + text) + std::string(text.size() % 2, '\0');
    }
    return body;
}

namespace {
const std::string W64GuidTail("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
}

std::string W64Chunk(std::string_view id, std::string_view body) {
    // The size leaves out the padding: a 10-byte body gives 24 + 10 = 34, then 6 zeros bring the
    // chunk to 40 bytes. The outer % 8 keeps a body that already fits from gaining 8 more.
    return std::string(id) + W64GuidTail + Le64(24 + body.size()) + std::string(body) + std::string((8 - body.size() % 8) % 8, '\0');
}

std::string W64Wave(std::string_view chunks) {
    // Unlike RIFF, the size counts the whole file, with the 40 bytes of its two GUIDs and the size
    // field.
    return std::string("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16) + Le64(40 + chunks.size()) + "wave" +
           W64GuidTail + std::string(chunks);
}

std::string MonoPcmHeader(std::uint32_t dataBytes, std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    // Rounds up to whole bytes: 12 bits take 2 and 24 bits take 3.
    const auto blockAlign = static_cast<std::uint16_t>((bitsPerSample + 7) / 8);
    // 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8).
    return "RIFF" + Le32(36 + dataBytes) + "WAVE" + Chunk("fmt ", FmtBody(1, 1, sampleRate, blockAlign, bitsPerSample)) +
           "data" + Le32(dataBytes);
}

std::string MonoPcm(std::string_view samples, std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    return MonoPcmHeader(static_cast<std::uint32_t>(samples.size()), bitsPerSample, sampleRate) + std::string(samples);
}

}  // namespace twinlace::test
