#include "ChannelLayout.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace twinlace {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A layout whose iXML FUNCTIONs are its markers followed by `functionSuffix` ("L-5.1").
TChannelLayout Layout(std::string name, std::uint32_t mask, std::vector<std::string> markers, std::string_view functionSuffix,
                      TChannelLayout::TKind kind = TChannelLayout::TKind::Speakers) {
    std::vector<std::string> functions;
    for (const auto& marker : markers) functions.push_back(marker + "-" + std::string(functionSuffix));
    return {std::move(name), mask, std::move(markers), std::move(functions), kind};
}

// ACN0 ... ACN(count - 1): the components of an ambisonic set in ACN order.
std::vector<std::string> AcnMarkers(int count) {
    std::vector<std::string> markers;
    for (int acn = 0; acn < count; ++acn) markers.push_back("ACN" + std::to_string(acn));
    return markers;
}

// An ambisonic set of `order` in ACN order, named as AmbiX files are ("ambix2").
TChannelLayout AcnLayout(int order) {
    const std::string name = "ambix" + std::to_string(order);
    return Layout(name, 0, AcnMarkers((order + 1) * (order + 1)), name, TChannelLayout::TKind::AmbisonicChannels);
}

}  // namespace

std::size_t TChannelLayout::Channels() const {
    return markers.empty() ? static_cast<std::size_t>(std::popcount(mask)) : markers.size();
}

// Markers in WAVE order, the order of the mask's bits. Surrounds are the back
// pair (0x30) in 5.x and quad; 7.1 names its back pair Lsr/Rsr and its side
// pair Lss/Rss, and so does 5.1(side) its side pair. Height beds add the top
// front and top back pairs (Ltf Rtf Ltr Rtr), or one top pair (Lts Rts) that
// is written as the top front one, there being no top-side speaker bit. iXML
// FUNCTIONs use the dictionary's names where it has them (LCR, LCRS, 5.1),
// and the layout's own name elsewhere.
const std::vector<TChannelLayout>& KnownLayouts() {
    static const std::vector<TChannelLayout> layouts = {
        {"stereo", 0x3, {"L", "R"}, {"LEFT", "RIGHT"}},
        Layout("2.1", 0xB, {"L", "R", "LFE"}, "2.1"),
        Layout("3.0", 0x7, {"L", "R", "C"}, "LCR"),
        {"4.0", 0x107, {"L", "R", "C", "Cs"}, {"L-LCRS", "R-LCRS", "C-LCRS", "S-LCRS"}},
        Layout("quad", 0x33, {"L", "R", "Ls", "Rs"}, "quad"),
        Layout("5.0", 0x37, {"L", "R", "C", "Ls", "Rs"}, "5.0"),
        Layout("5.1", 0x3F, {"L", "R", "C", "LFE", "Ls", "Rs"}, "5.1"),
        // Side speakers, so the side markers; iXML's 5.1 roles name them surrounds.
        {"5.1(side)", 0x60F, {"L", "R", "C", "LFE", "Lss", "Rss"}, {"L-5.1", "R-5.1", "C-5.1", "LFE-5.1", "Ls-5.1", "Rs-5.1"}},
        Layout("7.1", 0x63F, {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss"}, "7.1"),
        Layout("5.1.2", 0x503F, {"L", "R", "C", "LFE", "Ls", "Rs", "Lts", "Rts"}, "5.1.2"),
        Layout("5.1.4", 0x2D03F, {"L", "R", "C", "LFE", "Ls", "Rs", "Ltf", "Rtf", "Ltr", "Rtr"}, "5.1.4"),
        Layout("7.1.2", 0x563F, {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Lts", "Rts"}, "7.1.2"),
        Layout("7.1.4", 0x2D63F, {"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr"}, "7.1.4"),
        // Ambisonic components have no speakers (mask 0). First order by its
        // component names is written as B-format (the .amb subtype); sets in ACN
        // order of the first three orders as plain PCM, as AmbiX files are.
        // Samples are copied as they are: FuMa and SN3D weights stay as given.
        Layout("bformat", 0, {"W", "X", "Y", "Z"}, "bformat", TChannelLayout::TKind::BFormat),
        AcnLayout(1),
        AcnLayout(2),
        AcnLayout(3),
    };
    return layouts;
}

// Ambisonic components first: they name no speaker (bit 0).
const std::vector<TChannelMarker>& ChannelMarkers() {
    static const std::vector<TChannelMarker> markers = [] {
        std::vector<TChannelMarker> all = {{"W", 0, {}}, {"X", 0, {}}, {"Y", 0, {}}, {"Z", 0, {}}};
        for (auto& acn : AcnMarkers(16)) all.push_back({std::move(acn), 0, {}});
        const TChannelMarker speakers[] = {
            {"L", 0x1, {}},           {"R", 0x2, {}},         {"C", 0x4, {}},           {"LFE", 0x8, {}},
            {"Ls", 0x10, {}},         {"Lsr", 0x10, {"Lrs"}}, {"Rs", 0x20, {}},         {"Rsr", 0x20, {"Rrs"}},
            {"Cs", 0x100, {}},        {"Lss", 0x200, {}},     {"Rss", 0x400, {}},       {"Ltf", 0x1000, {}},
            {"Lts", 0x1000, {"Ltm"}}, {"Rtf", 0x4000, {}},    {"Rts", 0x4000, {"Rtm"}}, {"Ltr", 0x8000, {}},
            {"Rtr", 0x20000, {}},
        };
        all.insert(all.end(), std::begin(speakers), std::end(speakers));
        return all;
    }();
    return markers;
}

std::optional<std::string> CanonicalMarker(std::string_view text) {
    for (const auto& marker : ChannelMarkers()) {
        if (SameIgnoringCase(text, marker.name)) return marker.name;
        for (const auto& alias : marker.aliases)
            if (SameIgnoringCase(text, alias)) return marker.name;
    }
    return std::nullopt;
}

std::optional<TChannelLayout> LayoutNamed(std::string_view text) {
    for (const auto& layout : KnownLayouts())
        if (SameIgnoringCase(text, layout.name)) return layout;
    if (SameIgnoringCase(text, "poly")) return TracksLayout({});
    if (text.size() < 3 || !SameIgnoringCase(text.substr(0, 2), "0x")) return std::nullopt;
    std::uint32_t mask = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 2, end, mask, 16);
    if (error != std::errc() || stop != end || (mask & ReservedSpeakerBits) != 0) return std::nullopt;
    if (mask == 0) return TracksLayout({});
    for (const auto& layout : KnownLayouts())
        if (layout.mask == mask) return layout;
    const auto channels = static_cast<std::size_t>(std::popcount(mask));
    return TChannelLayout{std::to_string(channels) + "ch", mask, {}, {}};
}

TChannelLayout TracksLayout(const std::vector<unsigned>& tracks) {
    std::vector<std::string> markers;
    for (const unsigned track : tracks) markers.push_back(std::to_string(track));
    return {"poly", 0, std::move(markers), {}, TChannelLayout::TKind::Tracks};
}

std::optional<TChannelLayout> LayoutOfMarkers(const std::vector<std::string>& markers) {
    auto wanted = markers;
    std::sort(wanted.begin(), wanted.end());
    for (const auto& layout : KnownLayouts()) {
        auto own = layout.markers;
        std::sort(own.begin(), own.end());
        if (own == wanted) return layout;
    }
    return std::nullopt;
}

}  // namespace twinlace
