// An interleaved file from one input, whatever it holds: the first byte asks
// for an MD5 chunk in each mono file (bit 0), metadata left out (bit 1) and
// loudness measured (bit 2); the rest is the file. --verify of it must end
// with a verdict or a failure; a split that is planned must give each channel
// back exactly, each mono file's header must agree with its samples, and a
// stored MD5 must verify. All in memory.
#include <twinlace/Md5Check.h>
#include <twinlace/SplitJob.h>
#include <twinlace/WaveError.h>
#include <twinlace/WaveInfo.h>

#include "MemoryFiles.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string image(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path& input = MemoryFile(0).Fill(image);
    committed.clear();
    try {
        const twinlace::TMd5Check check = twinlace::CheckStoredMd5(input);
        Require(check.verdict != twinlace::TMd5Verdict::Matches || check.actual == check.stored);
    } catch (const twinlace::TWaveError&) {
        // Not a WAV file, or not readable: said, not crashed.
    }

    twinlace::TSplitSettings settings;
    settings.outputFolder = OutputFolder;
    settings.storeMd5 = (data[0] & 1) != 0;
    settings.carryMetadata = (data[0] & 2) == 0;
    settings.loudness = (data[0] & 4) != 0;
    std::variant<twinlace::TSplitPlan, twinlace::TRefusal, twinlace::TNothingToSplit> planned;
    try {
        planned = twinlace::PlanSplit(input, settings);
    } catch (const twinlace::TWaveError&) {
        return 0;
    }
    const auto* plan = std::get_if<twinlace::TSplitPlan>(&planned);
    if (plan == nullptr) return 0;
    std::istringstream in(image);
    const twinlace::TWaveInfo info = twinlace::ReadWaveInfo(in);
    const auto written = twinlace::RunSplit(*plan, twinlace::TReplace::Never, nullptr, nullptr, InMemory);
    const std::size_t channels = plan->outputs.size(), frameBytes = info.nBlockAlign, sample = frameBytes / channels;
    Require(channels == info.nChannels && written.size() == channels);
    const auto frames = static_cast<std::size_t>(plan->frames);
    Require(frames * frameBytes == static_cast<std::size_t>(info.DataSize));  // no partial frame is split
    for (std::size_t channel = 0; channel < channels; ++channel) {
        const std::string& mono = committed.at(plan->outputs[channel].path);
        std::istringstream back(mono);
        const twinlace::TWaveInfo monoInfo = twinlace::ReadWaveInfo(back);
        Require(monoInfo.Damage.empty() && monoInfo.nChannels == 1 && monoInfo.nBlockAlign == sample);
        Require(monoInfo.DataSize == static_cast<std::int64_t>(frames * sample));
        Require(static_cast<std::int64_t>(mono.size()) == monoInfo.DataPosition + monoInfo.DataSize + monoInfo.DataSize % 2);
        Require((monoInfo.dwChannelMask & 0xFFFC0000u) == 0);
        for (std::size_t frame = 0; frame < frames; ++frame)
            Require(mono.compare(static_cast<std::size_t>(monoInfo.DataPosition) + frame * sample, sample, image,
                                 static_cast<std::size_t>(info.DataPosition) + frame * frameBytes + channel * sample, sample) == 0);
        if (settings.storeMd5) {
            const auto check = twinlace::CheckStoredMd5(MemoryFile(OutputAgain).Fill(mono));
            Require(check.verdict == twinlace::TMd5Verdict::Matches && written[channel].md5 == check.stored);
        }
    }
    return 0;
}
