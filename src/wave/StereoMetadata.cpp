#include "StereoMetadata.h"

#include "Bext.h"
#include "Ixml.h"
#include "Messages.h"

namespace twinlace {
namespace {

void WarnAboutRefusals(const TWaveMetadata& left, std::vector<std::string>& warnings) {
    for (const auto& [id, why] : left.refused)
        warnings.push_back(
            messages::MetadataNotCarried(id, why == TChunkRefusal::TooLarge ? messages::TooLarge : messages::PastEnd));
}

}  // namespace

TStereoMetadata MakeStereoMetadata(const TWaveMetadata& left, const TWaveMetadata& right, const TStereoFormat& format) {
    TStereoMetadata stereo;
    WarnAboutRefusals(left, stereo.warnings);
    if (left.bext) {
        if (auto body = bext::ForStereo(*left.bext, format))
            stereo.chunks.push_back({"bext", std::move(*body)});
        else
            stereo.warnings.push_back(messages::MetadataNotCarried("bext", messages::Malformed));
        const auto leftTime = bext::TimeReference(*left.bext);
        const auto rightTime = right.bext ? bext::TimeReference(*right.bext) : std::nullopt;
        if (leftTime && rightTime && *leftTime != *rightTime)
            stereo.warnings.push_back(messages::DifferentTimecodes(bext::FormatTimecode(*leftTime, format.sampleRate),
                                                                   bext::FormatTimecode(*rightTime, format.sampleRate)));
    }
    if (left.ixml) {
        const auto rightIxml = right.ixml ? std::optional<std::string_view>(*right.ixml) : std::nullopt;
        auto body = ixml::ForStereo(*left.ixml, rightIxml);
        if (!body)
            stereo.warnings.push_back(messages::MetadataNotCarried("iXML", messages::Malformed));
        else if (body->size() > LargestMetadataChunkBytes)  // escaping can make the text longer
            stereo.warnings.push_back(messages::MetadataNotCarried("iXML", messages::TooLarge));
        else
            stereo.chunks.push_back({"iXML", std::move(*body)});
    }
    if (left.listInfo) stereo.chunks.push_back({"LIST", *left.listInfo});
    return stereo;
}

TStereoMetadata ReadStereoMetadata(const std::filesystem::path& leftPath, const std::filesystem::path& rightPath,
                                   const TStereoFormat& format) {
    return MakeStereoMetadata(ReadWaveMetadata(leftPath), ReadWaveMetadata(rightPath), format);
}

}  // namespace twinlace
