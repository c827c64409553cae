// Two channel files from one input: the first two bytes give the left file's
// length, the rest of the left file and then the right file follow. A pair
// that passes the checks is combined, and the result is probed again: its
// header must agree with its size and its samples with the inputs, in the
// plain and in the RF64 shape, and the metadata it carries must read back.
#include "CombineJob.h"
#include "SplitJob.h"
#include "OutputHeader.h"
#include "WaveInfo.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using twinlace::TWaveInfo;

// The fuzzer's own folder, removed with the last static object at exit.
class TWorkFolder {
public:
    TWorkFolder() : path_(fs::temp_directory_path() / ("twinlace-fuzz-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;
    ~TWorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& WorkFolder() {
    static const TWorkFolder folder;
    return folder.Path();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = std::min(input.size(), static_cast<std::size_t>(data[0] | (data[1] << 8)));
    const fs::path left = WorkFolder() / "in.L.wav", right = WorkFolder() / "in.R.wav",
                   output = WorkFolder() / "in.stereo.wav";
    Write(left, input.substr(0, split));
    Write(right, input.substr(split));
    fs::remove(output);

    const auto planned = twinlace::PlanCombine({left, right}, output);
    if (std::holds_alternative<twinlace::TRefusal>(planned)) return 0;
    const auto& plan = std::get<twinlace::TCombinePlan>(planned);
    twinlace::RunCombine(plan, twinlace::TReplace::Never);
    const TWaveInfo& leftInfo = plan.channels[0].info;
    const TWaveInfo& rightInfo = plan.channels[1].info;
    const twinlace::TOutputFormat& format = plan.format;

    const std::string stereo = Read(output);
    const auto dataBytes = static_cast<std::int64_t>(format.DataBytes());
    const auto headerBytes = static_cast<std::int64_t>(twinlace::MakeOutputHeader(format, plan.metadata).size());
    // Whatever the inputs claim, the metadata adds at most a small fixed amount.
    Require(headerBytes <= 256 + 9 * static_cast<std::int64_t>(twinlace::LargestMetadataChunkBytes + 256));
    const twinlace::TWaveMetadata carried = twinlace::ReadWaveMetadata(output);
    Require(carried.refused.empty() && carried.leftOut.empty());
    for (const auto& chunk : plan.metadata) {
        const std::string kind = twinlace::ChunkKind(chunk.id, chunk.body);
        const std::optional<std::string>* named = kind == "bext" ? &carried.bext : kind == "iXML" ? &carried.ixml
                                                 : kind == "LIST INFO"                          ? &carried.listInfo
                                                                                                : nullptr;
        if (named != nullptr) {
            Require(named->has_value() && **named == chunk.body);
        } else {
            Require(std::find(carried.copied.begin(), carried.copied.end(), chunk) != carried.copied.end());
        }
    }
    const auto byteRate = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(leftInfo.nSamplesPerSec * 2ull * leftInfo.nBlockAlign, 0xFFFFFFFFull));
    const bool isFloat = leftInfo.Coding == twinlace::TSampleCoding::Float;
    const std::uint16_t tag = format.extensible ? 0xFFFE : isFloat ? 3 : 1;
    const TWaveInfo expected{.wFormatTag = tag,
                             .nChannels = 2,
                             .nSamplesPerSec = leftInfo.nSamplesPerSec,
                             .nAvgBytesPerSec = byteRate,
                             .nBlockAlign = static_cast<std::uint16_t>(2 * leftInfo.nBlockAlign),
                             .wBitsPerSample = std::max(leftInfo.wBitsPerSample, rightInfo.wBitsPerSample),
                             .DataPosition = headerBytes,
                             .DataSize = dataBytes,
                             .Coding = leftInfo.Coding,
                             .wValidBitsPerSample = std::max(leftInfo.wValidBitsPerSample, rightInfo.wValidBitsPerSample),
                             .Container = twinlace::TContainer::Riff,
                             .dwChannelMask = format.extensible ? 0x3u : 0u};
    Require(twinlace::ReadWaveInfo(output) == expected);
    Require(static_cast<std::int64_t>(stereo.size()) == headerBytes + dataBytes);
    std::uint32_t riffSize;
    std::memcpy(&riffSize, stereo.data() + 4, 4);
    Require(riffSize == stereo.size() - 8);

    // The same file in its RF64 shape must say the same about the same samples.
    const auto rf64Header = twinlace::MakeOutputHeader(format, plan.metadata, 0);
    std::istringstream rf64(std::string(rf64Header.begin(), rf64Header.end()) + stereo.substr(static_cast<std::size_t>(headerBytes)));
    TWaveInfo expectedRf64 = expected;
    expectedRf64.DataPosition = static_cast<std::int64_t>(rf64Header.size());
    expectedRf64.Container = twinlace::TContainer::Rf64;
    Require(twinlace::ReadWaveInfo(rf64) == expectedRf64);

    const std::size_t sample = leftInfo.nBlockAlign;
    const std::string leftBytes = Read(left), rightBytes = Read(right);
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(dataBytes) / (2 * sample); ++frame) {
        const char* out = stereo.data() + headerBytes + 2 * sample * frame;
        Require(std::memcmp(out, leftBytes.data() + leftInfo.DataPosition + sample * frame, sample) == 0);
        Require(std::memcmp(out + sample, rightBytes.data() + rightInfo.DataPosition + sample * frame, sample) == 0);
    }

    // Split again, the stereo file gives back each channel's samples.
    auto again = twinlace::PlanSplit(output);
    Require(std::holds_alternative<twinlace::TSplitPlan>(again));
    auto& splitPlan = std::get<twinlace::TSplitPlan>(again);
    // in.L.wav and in.R.wav are the inputs: written over with their own samples.
    twinlace::RunSplit(splitPlan, twinlace::TReplace::Allowed);
    const std::size_t channelBytes = static_cast<std::size_t>(dataBytes) / 2;
    for (const auto& [file, bytes, info] : {std::tuple{left, leftBytes, leftInfo}, std::tuple{right, rightBytes, rightInfo}}) {
        const TWaveInfo back = twinlace::ReadWaveInfo(file);
        Require(back.DataSize == static_cast<std::int64_t>(channelBytes));
        Require(Read(file).compare(static_cast<std::size_t>(back.DataPosition), channelBytes, bytes,
                                   static_cast<std::size_t>(info.DataPosition), channelBytes) == 0);
    }
    return 0;
}
