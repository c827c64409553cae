/*
 * Builds JSON text by appending to strings, with no tree in between. The adding methods of
 * TJsonObject turn their value into JSON and hand it to Member, which places the comma and the
 * key, and they return the object so that calls can be chained. Strings pass through JsonString,
 * which relies on Utf8Length to tell real UTF-8 from stray bytes.
 */
#include "JsonLine.h"

#include <twinlace/PathEncoding.h>

#include <algorithm>
#include <cstdio>

namespace twinlace::batch {
namespace {

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t least = 0;
    std::uint32_t code = 0;
    // The lead byte gives the length, the least code point that needs that length, and the first
    // bits of the code. C0, C1 and anything above F4 can start no valid sequence. ASCII gives 0
    // here too, so the callers handle bytes below 0x80 themselves.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, code = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Turns down a code written longer than needed (E0 80 80 gives 0, below 0x800), half of a
    // surrogate pair (ED A0 80 gives 0xD800) and a code past the end of Unicode (F4 90 80 80 gives
    // 0x110000).
    return code < least || surrogate || code > 0x10FFFF ? 0 : length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::uint32_t group = 0;
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
        for (std::size_t i = 0; i < 3; ++i)
            group = (group << 8) | (i < taken ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        // A group of n bytes gives n + 1 digits, and "=" fills up to four: "M" alone becomes
        // "TQ==".
        for (std::size_t i = 0; i < 4; ++i) text += i <= taken ? digits[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        if (byte >= 0x80) {
            const std::size_t length = Utf8Length(text, at);
            if (length > 0) {
                json.append(text, at, length);
                at += length;
                continue;
            }
            // Only one byte is passed over, and reading starts again at the next, so a sequence
            // cut short after E2 82 gives two of these.
            json += "\xEF\xBF\xBD";  // U+FFFD
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (byte < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
        ++at;
    }
    return json + "\"";
}

TJsonObject& TJsonObject::Member(std::string_view key, std::string_view json) {
    // Keys are not compared with earlier ones: adding the same key twice writes it twice.
    if (!members_.empty()) members_ += ',';
    members_ += JsonString(key);
    members_ += ':';
    members_ += json;
    return *this;
}

TJsonObject& TJsonObject::Text(std::string_view key, std::string_view value) {
    return Member(key, JsonString(value));
}

TJsonObject& TJsonObject::Path(std::string_view key, const std::filesystem::path& value) {
    const std::string text = PathToText(value);
    Member(key, JsonString(text));
    if (!IsUtf8(text)) Member(std::string(key) + "_base64", JsonString(Base64(text)));
    return *this;
}

TJsonObject& TJsonObject::Paths(std::string_view key, const std::vector<std::filesystem::path>& values) {
    std::vector<std::string> texts, exact;
    for (const auto& value : values) texts.push_back(PathToText(value));
    Texts(key, texts);
    // A single name that is not UTF-8 brings the base64 of all of them, so both arrays have the
    // same length and order.
    if (std::all_of(texts.begin(), texts.end(), IsUtf8)) return *this;
    for (const auto& text : texts) exact.push_back(Base64(text));
    return Texts(std::string(key) + "_base64", exact);
}

TJsonObject& TJsonObject::Texts(std::string_view key, const std::vector<std::string>& values) {
    std::string json = "[";
    for (const auto& value : values) {
        // Anything past the opening bracket means an element came before. This holds for an empty
        // string too, as its two quotes are already in the text.
        if (json.size() > 1) json += ',';
        json += JsonString(value);
    }
    return Member(key, json + "]");
}

TJsonObject& TJsonObject::Whole(std::string_view key, std::int64_t value) {
    return Member(key, std::to_string(value));
}

TJsonObject& TJsonObject::Seconds(std::string_view key, double value) {
    char number[32];
    // Rounds to three decimals: 1.23456 is written as 1.235.
    std::snprintf(number, sizeof number, "%.3f", value);
    return Member(key, number);
}

TJsonObject& TJsonObject::Flag(std::string_view key, bool value) {
    return Member(key, value ? "true" : "false");
}

// The text goes in unquoted and unchecked, so it must be complete JSON or the whole line is
// broken.
TJsonObject& TJsonObject::Raw(std::string_view key, std::string_view json) {
    return Member(key, json);
}

std::string JsonArray(const std::vector<TJsonObject>& objects) {
    std::string json = "[";
    for (const auto& object : objects) {
        // Even an empty object adds "{}", so the size shows whether a comma is due; no objects
        // give "[]".
        if (json.size() > 1) json += ',';
        json += object.Line();
    }
    return json + "]";
}

}  // namespace twinlace::batch
