#include "Ixml.h"

#include <pugixml.hpp>

#include <sstream>

namespace twinlace::ixml {
namespace {

// Everything the document holds is kept (comments, whitespace between
// elements, line ends), so the output reads like the input.
constexpr unsigned ParseOptions = (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

std::optional<pugi::xml_document> Parse(std::string_view body) {
    // Writers pad the chunk with zero bytes after the text.
    const std::size_t end = body.find('\0');
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), end == std::string_view::npos ? body.size() : end, ParseOptions,
                              pugi::encoding_utf8))
        return std::nullopt;
    if (!document.document_element()) return std::nullopt;
    return document;
}

void SetChild(pugi::xml_node parent, const char* name, const char* value) {
    pugi::xml_node child = parent.child(name);
    if (!child) child = parent.append_child(name);
    child.text().set(value);
}

// `track` as the stereo file's track `index` with the given function.
void MakeTrack(pugi::xml_node track, const char* index, const char* function) {
    SetChild(track, "CHANNEL_INDEX", index);
    SetChild(track, "INTERLEAVE_INDEX", index);
    SetChild(track, "FUNCTION", function);
}

void CopyFields(pugi::xml_node from, pugi::xml_node to) {
    for (pugi::xml_node field : from.children())
        if (field.type() == pugi::node_element) to.append_copy(field);
}

pugi::xml_node FirstTrack(const pugi::xml_document& document) {
    return document.document_element().child("TRACK_LIST").child("TRACK");
}

}  // namespace

std::optional<std::string> ForStereo(std::string_view leftBody, std::optional<std::string_view> rightBody) {
    auto left = Parse(leftBody);
    if (!left) return std::nullopt;
    const auto right = rightBody ? Parse(*rightBody) : std::nullopt;

    pugi::xml_node root = left->document_element();
    pugi::xml_node oldList = root.child("TRACK_LIST");
    const pugi::xml_node leftSource = oldList.child("TRACK");
    pugi::xml_node list = oldList ? root.insert_child_before("TRACK_LIST", oldList) : root.append_child("TRACK_LIST");
    list.append_child("TRACK_COUNT").text().set("2");

    pugi::xml_node leftTrack = list.append_child("TRACK");
    CopyFields(leftSource, leftTrack);
    MakeTrack(leftTrack, "1", "LEFT");

    pugi::xml_node rightTrack = list.append_child("TRACK");
    if (right) CopyFields(FirstTrack(*right), rightTrack);
    MakeTrack(rightTrack, "2", "RIGHT");
    if (oldList) root.remove_child(oldList);

    std::ostringstream out;
    // A declaration is written only when the input had one.
    left->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace twinlace::ixml
