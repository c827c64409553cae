/*
 * Sorts the non-audio chunks of a WAVE file into metadata kept whole, chunks refused with a
 * reason, and kinds merely listed as left out. ScanWave's walk hands Visit one chunk at a time;
 * Visit names it through ChunkKind, drops repeats through FirstOf and loads the bodies it wants
 * through ReadBody. The results gather in metadata_, which ScanWave takes once the walk is over.
 */
#include "MetadataCollector.h"

#include <algorithm>
#include <array>
#include <istream>

namespace twinlace {
namespace {

// Chunks that only shape the file or pad it: nothing to carry, nothing to say.
constexpr std::array<std::string_view, 8> Structural = {"fmt ", "data", "fact", "ds64", "JUNK", "junk", "PAD ", "FLLR"};
bool IsOneOf(std::string_view kind, const auto& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

std::string ChunkKind(std::string_view id, std::string_view body) {
    while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.remove_suffix(1);
    // An identifier is any four bytes: what is not printable ASCII is shown as
    // \xHH, so a hostile one cannot drive the terminal a warning goes to.
    std::string kind;
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            kind += c;
        } else {
            constexpr std::string_view Hex = "0123456789abcdef";
            kind += "\\x";
            // The high half of the byte comes first: 0x1B is written as \x1b.
            kind += Hex[byte >> 4];
            kind += Hex[byte & 0xF];
        }
    }
    // A LIST is told apart by the type that opens its body, giving "LIST INFO" for example. The
    // inner call gets an empty body, so it goes no deeper.
    if (id == "LIST" && body.size() >= 4) {
        kind += ' ';
        kind += ChunkKind(body.substr(0, 4), {});
    }
    return kind;
}

std::optional<std::string> TMetadataCollector::ReadBody(const std::string& kind, const TChunkLocation& chunk) {
    const auto refuse = [&](TChunkRefusal why) {
        metadata_.refused.emplace_back(kind, why);
        return std::nullopt;
    };
    if (chunk.size > LargestMetadataChunkBytes) return refuse(TChunkRefusal::TooLarge);
    // Both size checks come before the allocation, since the size is only what the file states.
    if (static_cast<std::int64_t>(chunk.size) > length_ - chunk.position) return refuse(TChunkRefusal::PastEndOfFile);
    std::string body(static_cast<std::size_t>(chunk.size), '\0');
    if (ReadAt(in_, chunk.position, reinterpret_cast<unsigned char*>(body.data()), body.size()) != body.size())
        return refuse(TChunkRefusal::PastEndOfFile);
    return body;
}

bool TMetadataCollector::FirstOf(const std::string& kind) {
    if (std::find(seen_.begin(), seen_.end(), kind) != seen_.end()) return false;
    seen_.push_back(kind);
    return true;
}

void TMetadataCollector::Visit(std::string_view id, const TChunkLocation& chunk) {
    if (id.empty() || IsOneOf(id, Structural)) return;
    std::array<unsigned char, 4> listType{};
    const bool isList = id == "LIST";
    // A LIST too short to hold its type is skipped before FirstOf, so it uses up no kind.
    if (isList && (chunk.size < 4 || ReadAt(in_, chunk.position, listType.data(), 4) != 4)) return;
    const std::string kind =
        ChunkKind(id, isList ? std::string_view(reinterpret_cast<const char*>(listType.data()), 4) : std::string_view());
    // The first chunk of each kind counts, taken or not.
    if (!FirstOf(kind)) return;
    if (kind == "bext")
        metadata_.bext = ReadBody(kind, chunk);
    else if (kind == "iXML")
        metadata_.ixml = ReadBody(kind, chunk);
    else if (kind == "LIST INFO")
        metadata_.listInfo = ReadBody(kind, chunk);
    else if (IsOneOf(kind, CopiedKinds)) {
        // Stored under the untrimmed identifier, not the display kind; a LIST body still begins
        // with its four-byte type.
        if (auto body = ReadBody(kind, chunk)) metadata_.copied.push_back({std::string(id), std::move(*body)});
    } else
        metadata_.leftOut.push_back(kind);
}

}  // namespace twinlace
