#include "OutputForm.h"

namespace twinlace {
namespace {

// RIFF WAVE (RF64 when it outgrows RIFF's sizes): the header LayOutHeader
// makes, the samples as they are, and the pad byte after an odd count of them.
class TWaveForm : public TOutputForm {
public:
    TOutputHeader LayOut(const TOutputFormat& format, const std::vector<TChunk>& metadata) const override {
        return LayOutHeader(format, metadata);
    }
    std::vector<unsigned char> Closing(const TOutputFormat& format) const override {
        if (format.DataBytes() % 2 == 1) return {DataPadByte};
        return {};
    }
};

}  // namespace

const TOutputForm& FormOf(TOutputFormKind kind) {
    static const TWaveForm wave;
    switch (kind) {
    case TOutputFormKind::Wave:
        break;
    }
    return wave;
}

}  // namespace twinlace
