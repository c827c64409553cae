/*
 * Computes an output's MD5 digest and loudness figures from its samples, and picks the observers
 * that one output needs. Both observers here hand each block to a background feed, whose callback
 * does the hashing, or the decoding and metering. Finish ends the feed before it reads the result,
 * then offers the bytes to the header's slots and records the result in the TWritten. The
 * callbacks work on members of their observer, so those members must outlive the feed.
 */
#include "Observers.h"

#include "BackgroundFeed.h"
#include "BextFields.h"
#include "ByteOrder.h"
#include "ChannelFaults.h"
#include "LoudnessMeter.h"
#include "Md5.h"
#include "SampleDecoding.h"

#include <algorithm>

namespace twinlace {
namespace {

class TMd5Observer : public TSampleObserver {
public:
    explicit TMd5Observer(const TOutputFormat& format)
        : feed_(format.DataBytes(), [this](const unsigned char* bytes, std::size_t count) { md5_.Add(bytes, count); }) {}
    void Add(const unsigned char* samples, std::size_t bytes) override { feed_.Add(samples, bytes); }
    void Finish(const TFillSlot& fill, TWritten& written) override {
        feed_.Finish();
        written.md5 = md5_.Finish();
        fill(TSlotName::Md5Digest, written.md5->data(), written.md5->size());
    }

private:
    TMd5 md5_;
    TBackgroundFeed feed_;  // last: its thread stops before the hash goes
};

class TLoudnessObserver : public TSampleObserver {
public:
    TLoudnessObserver(const TOutputFormat& format, std::vector<double> weights)
        : planar_(format), meter_(format.sampleRate, std::move(weights)),
          feed_(format.DataBytes(), [this](const unsigned char* bytes, std::size_t count) {
              const std::size_t frames = planar_.Decode(bytes, count);
              meter_.Add(planar_.Channels(), frames);
          }) {}
    void Add(const unsigned char* samples, std::size_t bytes) override { feed_.Add(samples, bytes); }
    void Finish(const TFillSlot& fill, TWritten& written) override {
        feed_.Finish();
        const TLoudness loudness = meter_.Result();
        unsigned char fields[bext_fields::LoudnessBytes];
        // The order of these figures is the order of the fields in the slot, two little-endian
        // bytes each, so the momentary maximum, at index 3, starts at byte 6.
        const double figures[] = {loudness.integrated, loudness.range, loudness.truePeak, loudness.momentaryMax, loudness.shortTermMax};
        for (std::size_t field = 0; field < bext_fields::LoudnessFields; ++field)
            WriteLe16(fields + 2 * field, static_cast<std::uint16_t>(bext_fields::LoudnessField(figures[field])));
        fill(TSlotName::BextLoudness, fields, sizeof fields);
        written.loudness = loudness;
    }

private:
    TPlanarSamples planar_;
    TLoudnessMeter meter_;
    // Declared last so that it is destroyed first: its callback uses planar_ and meter_.
    TBackgroundFeed feed_;
};

}  // namespace

std::vector<double> LoudnessWeightsOf(const TOutputFormat& format) {
    std::vector<double> weights;
    std::uint32_t mask = format.channels == 1 ? 0 : format.channelMask;
    for (std::size_t channel = 0; channel < format.channels; ++channel) {
        // Takes the lowest speaker bit still in the mask, and the next line clears it, so channels
        // pair with speakers in rising bit order. A mask of 0x5 gives 0x1, then 0x4; a third
        // channel gets 0, as does the one channel of a mono file, and the mask stays 0 from there
        // on.
        const std::uint32_t bit = mask & (~mask + 1);
        mask &= mask - 1;
        weights.push_back(LoudnessWeightOf(bit));
    }
    return weights;
}

std::vector<std::unique_ptr<TSampleObserver>> ObserversFor(const TOutputHeader& header, const TOutputFormat& format,
                                                           const TMeasures& measures) {
    std::vector<std::unique_ptr<TSampleObserver>> observers;
    const auto declared = [&](TSlotName name) {
        return std::any_of(header.namedSlots.begin(), header.namedSlots.end(), [&](const THeaderSlot& slot) { return slot.name == name; });
    };
    if (declared(TSlotName::Md5Digest)) observers.push_back(std::make_unique<TMd5Observer>(format));
    // Asks for no slot, unlike the digest: the loudness also goes into the TWritten, and the fill
    // does nothing where the header has no place for it.
    if (measures.loudness)
        observers.push_back(std::make_unique<TLoudnessObserver>(format, LoudnessWeightsOf(format)));
    if (!measures.channelNames.empty()) observers.push_back(std::make_unique<TChannelFaults>(format, measures.channelNames));
    return observers;
}

}  // namespace twinlace
