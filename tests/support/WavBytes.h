#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Builds WAV images as byte strings, well-formed or not, for tests.
namespace twinlace::test {

std::string Le16(std::uint16_t value);
std::string Le32(std::uint32_t value);
std::string Le64(std::uint64_t value);

// An identifier, a size field and a body; `size` defaults to the body's length
// and is written as given, so a chunk may claim more or less than it holds.
std::string Chunk(std::string_view id, std::string_view body);
std::string Chunk(std::string_view id, std::uint32_t size, std::string_view body);

// The 16 bytes of a fmt chunk's body.
std::string FmtBody(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                    std::uint16_t blockAlign, std::uint16_t bitsPerSample);

// The 40 bytes of an extensible fmt chunk's body (mask: front centre).
std::string ExtensibleFmtBody(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t blockAlign,
                              std::uint16_t bitsPerSample, std::uint16_t validBits, std::string_view subFormat);
extern const std::string PcmGuid;
extern const std::string FloatGuid;
extern const std::string AmbisonicPcmGuid;  // the B-format subtype of the .amb convention

// "RF64" (or `magic`), 0xFFFFFFFF, "WAVE", a ds64 chunk stating `dataSize`
// and the table `entries` (identifier and 64-bit size, 12 bytes each), then the chunks.
std::string BigWave(std::string_view chunks, std::uint64_t dataSize, std::string_view entries = "",
                    std::string_view magic = "RF64");

// "RIFF", a size counting what follows, "WAVE" and the chunks.
std::string RiffWave(std::string_view chunks);

// A bext body: `description`, a fixed origin, `timeReference`, `version`, a
// UMID of 'u' bytes, five loudness values and `history` as CodingHistory.
std::string BextBody(std::string_view description, std::uint64_t timeReference, std::uint16_t version,
                     std::string_view history);

// A cue chunk's body with a marker (ids from 1) at each of the frame `offsets`.
std::string CueBody(std::initializer_list<std::uint32_t> offsets);

// A smpl chunk's body with a forward loop (ids from 1) over each pair of
// start and end frames, and no sampler data.
std::string SamplerBody(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> loops);

// A LIST adtl body with a label for each cue id (from 1).
std::string LabelsBody(std::initializer_list<std::string_view> labels);

// A Sony Wave64 chunk: the GUID of the four-character `id`, a 64-bit size
// that counts its 24-byte header, the body and zeros up to a multiple of 8.
std::string W64Chunk(std::string_view id, std::string_view body);

// A Wave64 file: the riff GUID, its 64-bit size, the wave GUID and the chunks.
std::string W64Wave(std::string_view chunks);

// The 44 bytes in front of the samples of a plain mono PCM file whose data
// chunk says it holds `dataBytes` bytes.
std::string MonoPcmHeader(std::uint32_t dataBytes, std::uint16_t bitsPerSample = 16, std::uint32_t sampleRate = 48000);

// A plain mono PCM file holding `samples` as its data chunk.
std::string MonoPcm(std::string_view samples, std::uint16_t bitsPerSample = 16, std::uint32_t sampleRate = 48000);

}  // namespace twinlace::test
