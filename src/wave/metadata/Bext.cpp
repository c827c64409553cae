/*
 * Reads, rewrites and creates bext bodies held as byte strings: a block of FixedBytes with fields
 * at set offsets, then the coding history as text up to the end. ForNewFile and MadeForLoudness
 * each return a whole body closed by a new history line, and KeepTrackLine can then thin the
 * Description without moving anything behind it. The size of a body is compared before its fields
 * are touched, because the raw reads and writes check nothing themselves.
 */
#include "Bext.h"

#include "BextFields.h"
#include "BuildSettings.h"
#include "ByteOrder.h"

#include <algorithm>
#include <cstdio>

namespace twinlace::bext {
namespace {

using namespace bext_fields;

// Checks no bounds, and the pointer lasts only as long as the text `body` views.
const unsigned char* Bytes(std::string_view body, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(body.data()) + offset;
}

// `note` follows the version directly, so it brings its own separator, as the ": " in
// MadeForLoudness does.
std::string CodingHistoryLine(const TOutputFormat& format, std::string_view mode, std::string_view note = {}) {
    return "A=PCM,F=" + std::to_string(format.sampleRate) + ",W=" + std::to_string(format.validBits) + ",M=" +
           std::string(mode) + ",T=Twinlace " + FileVersion + std::string(note) + "\r\n";
}

}  // namespace

std::optional<std::uint64_t> TimeReference(std::string_view body) {
    // Only the field itself must be there, so a body cut short after it still gives its timecode.
    if (body.size() < TimeReferenceOffset + 8) return std::nullopt;
    return ReadLe64(Bytes(body, TimeReferenceOffset));
}

std::optional<std::string> ForNewFile(std::string_view channelBody, const TOutputFormat& format, std::string_view mode,
                                      bool measured) {
    if (channelBody.size() < FixedBytes) return std::nullopt;
    std::string body(channelBody);
    // Points into `body`, so every write through it comes before the history below is resized.
    auto* fields = reinterpret_cast<unsigned char*>(body.data());
    // Measured loudness needs the version that gives the fields their meaning.
    if (measured && ReadLe16(fields + VersionOffset) < FirstVersionWithLoudness) WriteLe16(fields + VersionOffset, FirstVersionWithLoudness);
    // Read again after the version may have been raised, so measured files always get the
    // not-known marks; an older version left as it was gets zeros.
    const bool hasLoudness = ReadLe16(fields + VersionOffset) >= FirstVersionWithLoudness;
    for (std::size_t field = 0; field < LoudnessFields; ++field)
        WriteLe16(fields + LoudnessOffset + 2 * field, hasLoudness ? LoudnessNotKnown : 0);
    // The combined file is new material: its identity is not known (all zero),
    // never the channel file's.
    std::fill_n(fields + UmidOffset, UmidBytes, 0);

    // CodingHistory is text whose lines end in CR LF; it ends at its first zero
    // byte (writers pad with them, and what follows one is stale), and some
    // writers end its last line with a lone CR or LF, or nothing.
    if (const std::size_t end = body.find('\0', FixedBytes); end != std::string::npos) body.resize(end);
    while (body.size() > FixedBytes && (body.back() == '\0' || body.back() == '\r' || body.back() == '\n')) body.pop_back();
    // An empty history gets no line end, or the new line would follow a blank one.
    if (body.size() > FixedBytes) body += "\r\n";
    return body + CodingHistoryLine(format, mode);
}

namespace {

// A track number without its leading zeros ("05" is "5", "0" stays "0").
std::string_view WithoutLeadingZeros(std::string_view number) {
    // For "000" the search finds nothing and the minimum picks index 2, which leaves "0".
    return number.empty() ? number : number.substr(std::min(number.find_first_not_of('0'), number.size() - 1));
}

// The track a Description line names ("sTRK12=Lav" names "12"), or nothing.
std::optional<std::string_view> TrackOfLine(std::string_view line) {
    constexpr std::string_view prefix = "sTRK";
    if (!line.starts_with(prefix)) return std::nullopt;
    const std::size_t equals = line.find('=');
    // In "sTRK12=Lav" the equals sign is at 6 and the prefix takes 4, so 2 digits are cut out.
    // Without an equals sign the number is empty and the line names no track.
    const std::string_view number = line.substr(prefix.size(), equals == std::string_view::npos ? 0 : equals - prefix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return WithoutLeadingZeros(number);
}

}  // namespace

std::string KeepTrackLine(std::string body, std::string_view track) {
    if (body.size() < DescriptionBytes) return body;
    const std::string_view field(body.data(), DescriptionBytes);
    const std::string_view text = field.substr(0, field.find('\0'));
    const std::string_view own = WithoutLeadingZeros(track);
    std::string kept;
    bool listed = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        // Takes the whole run of line-end characters, so CR LF and blank lines stay or go with the
        // line before: "sTRK1=Boom" breaks at 10 and the next line starts at 12.
        end = end == std::string_view::npos ? text.size() : text.find_first_not_of("\r\n", end);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);  // with its line ending
        const auto named = TrackOfLine(line);
        listed = listed || named;
        // Lines that name no track stay. Both numbers have lost their leading zeros, so track "05"
        // keeps "sTRK5".
        if (!named || *named == own) kept += line;
        at = end;
    }
    // Without track lines the body goes back untouched, bytes after the Description's first zero
    // included.
    if (!listed) return body;
    // Lines were only dropped, so this never cuts text; it pads to the full field, which
    // overwrites the old tail and keeps later offsets in place.
    kept.resize(DescriptionBytes, '\0');
    std::copy(kept.begin(), kept.end(), body.begin());
    return body;
}

std::string MadeForLoudness(const TOutputFormat& format, std::string_view mode) {
    std::string body(FixedBytes, '\0');
    auto* fields = reinterpret_cast<unsigned char*>(body.data());
    WriteLe16(fields + VersionOffset, FirstVersionWithLoudness);
    for (std::size_t field = 0; field < LoudnessFields; ++field) WriteLe16(fields + LoudnessOffset + 2 * field, LoudnessNotKnown);
    return body + CodingHistoryLine(format, mode, ": bext made to hold the loudness measured (EBU R128)");
}

std::vector<std::pair<std::string, std::string>> IxmlMirror(std::string_view body) {
    if (body.size() < FixedBytes) return {};
    // A field filled to its last byte has no zero, and is then taken whole.
    const auto text = [&](std::size_t offset, std::size_t size) {
        const std::string_view field = body.substr(offset, size);
        return std::string(field.substr(0, field.find('\0')));
    };
    const auto* fields = Bytes(body, 0);
    std::string umid;
    for (std::size_t i = 0; i < UmidBytes; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", fields[UmidOffset + i]);
        umid += hex;
    }
    // The 64-bit time reference is split into its low and high 32 bits: 4294967297 samples give 1
    // and 1.
    return {{"BWF_DESCRIPTION", text(0, 256)},
            {"BWF_ORIGINATOR", text(256, 32)},
            {"BWF_ORIGINATOR_REFERENCE", text(288, 32)},
            {"BWF_ORIGINATION_DATE", text(320, 10)},
            {"BWF_ORIGINATION_TIME", text(330, 8)},
            {"BWF_TIME_REFERENCE_LOW", std::to_string(ReadLe32(fields + TimeReferenceOffset))},
            {"BWF_TIME_REFERENCE_HIGH", std::to_string(ReadLe32(fields + TimeReferenceOffset + 4))},
            {"BWF_VERSION", std::to_string(ReadLe16(fields + VersionOffset))},
            {"BWF_UMID", umid},
            {"BWF_CODING_HISTORY", text(FixedBytes, body.size() - FixedBytes)}};
}

std::string FormatTimecode(std::uint64_t samples, std::uint32_t sampleRate) {
    if (sampleRate == 0) return std::to_string(samples) + " samples";
    const std::uint64_t seconds = samples / sampleRate;
    // Cut, not rounded, so it never reaches 1000: at 48000, 24000 samples left over give 500.
    const std::uint64_t milliseconds = (samples % sampleRate) * 1000 / sampleRate;
    char text[48];
    // Hours do not wrap at 24 and may grow past two digits.
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(milliseconds));
    return text;
}

}  // namespace twinlace::bext
