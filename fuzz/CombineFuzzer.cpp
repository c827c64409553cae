// Two channel files from one input: the first two bytes give the left file's
// length, the rest of the left file and then the right file follow. A pair
// that passes the checks is combined, and the result is probed again: its
// header must agree with its size and its samples with the inputs.
#include "ChannelCheck.h"
#include "StereoWriter.h"
#include "WaveInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using twinlace::TWaveInfo;

const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("twinlace-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] { fs::remove_all(WorkFolder()); });
        return made;
    }();
    return folder;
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

    const TWaveInfo leftInfo = twinlace::ReadWaveInfo(left), rightInfo = twinlace::ReadWaveInfo(right);
    if (twinlace::CheckChannelPair(leftInfo, rightInfo)) return 0;
    twinlace::WriteStereoFile(output, left, right, leftInfo, rightInfo, nullptr);

    const std::string stereo = Read(output);
    const TWaveInfo result = twinlace::ReadWaveInfo(output);
    const std::int64_t dataBytes = twinlace::StereoDataBytes(leftInfo);
    const auto byteRate = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(leftInfo.nSamplesPerSec * 2ull * leftInfo.nBlockAlign, 0xFFFFFFFFull));
    Require(result == TWaveInfo{1, 2, leftInfo.nSamplesPerSec, byteRate,
                                static_cast<std::uint16_t>(2 * leftInfo.nBlockAlign), leftInfo.wBitsPerSample, 44,
                                dataBytes});
    Require(static_cast<std::int64_t>(stereo.size()) == 44 + dataBytes);
    std::uint32_t riffSize;
    std::memcpy(&riffSize, stereo.data() + 4, 4);
    Require(riffSize == stereo.size() - 8);

    const std::size_t sample = leftInfo.nBlockAlign;
    const std::string leftBytes = Read(left), rightBytes = Read(right);
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(dataBytes) / (2 * sample); ++frame) {
        const char* out = stereo.data() + 44 + 2 * sample * frame;
        Require(std::memcmp(out, leftBytes.data() + leftInfo.DataPosition + sample * frame, sample) == 0);
        Require(std::memcmp(out + sample, rightBytes.data() + rightInfo.DataPosition + sample * frame, sample) == 0);
    }
    return 0;
}
