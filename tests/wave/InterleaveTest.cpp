#include "Interleave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace twinlace {

// Each kernel by name, in the test's name too.
void PrintTo(TShuffleKernel kernel, std::ostream* out) {
    switch (kernel) {
    case TShuffleKernel::Avx512Vbmi: *out << "Avx512Vbmi"; return;
    case TShuffleKernel::Ssse3: *out << "Ssse3"; return;
    case TShuffleKernel::Portable: *out << "Portable"; return;
    }
}

namespace {

std::string KernelName(TShuffleKernel kernel) {
    return ::testing::PrintToString(kernel);
}

class ShuffleKernel : public ::testing::TestWithParam<TShuffleKernel> {};

// Every fast path, with each shuffle kernel, against the plain definition:
// sample after sample, channel after channel; and back, every channel as it
// was. Odd lengths (a kernel's whole rounds and what is left after them) and
// starts that are not aligned, since blocks begin wherever a file's samples
// do. The buffers are exactly as long as they must be, so the sanitizers see
// any byte read or written past them. A kernel this processor cannot run is
// a skipped test that names it: a run elsewhere says what it left out.
TEST_P(ShuffleKernel, EveryPathGivesTheFramesInOrderAndBack) {
    const TShuffleKernel kernel = GetParam();
    const auto& supported = SupportedShuffleKernels();
    if (std::find(supported.begin(), supported.end(), kernel) == supported.end())
        GTEST_SKIP() << "this processor cannot run the " << KernelName(kernel) << " kernel: its paths are not tested here";
    for (std::size_t channels : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
        for (std::size_t sampleBytes : {1u, 2u, 3u, 4u, 5u, 8u})
            for (std::size_t frames : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 63u, 64u, 65u, 200u, 1001u})
                for (std::size_t offset : {0u, 1u, 3u}) {
                    std::vector<std::string> inputs;
                    std::vector<std::unique_ptr<unsigned char[]>> exact;  // the bytes of `inputs`, with nothing after them
                    std::vector<const unsigned char*> starts;
                    for (std::size_t channel = 0; channel < channels; ++channel) {
                        std::string bytes(offset + frames * sampleBytes, '\0');
                        for (std::size_t i = 0; i < bytes.size(); ++i)
                            bytes[i] = static_cast<char>(i * 7 + channel * 31 + (i >> 8));
                        exact.push_back(std::make_unique<unsigned char[]>(bytes.size()));
                        std::copy(bytes.begin(), bytes.end(), exact.back().get());
                        starts.push_back(exact.back().get() + offset);
                        inputs.push_back(std::move(bytes));
                    }
                    std::string expected;
                    for (std::size_t i = 0; i < frames; ++i)
                        for (const auto& input : inputs) expected += input.substr(offset + i * sampleBytes, sampleBytes);
                    const auto interleaved = std::make_unique<unsigned char[]>(offset + expected.size());
                    Interleave(starts.data(), channels, interleaved.get() + offset, frames, sampleBytes, kernel);
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(interleaved.get()) + offset, expected.size()), expected)
                        << channels << " channels, " << sampleBytes << " bytes, " << frames << " frames, +" << offset;

                    std::vector<std::unique_ptr<unsigned char[]>> back;
                    std::vector<unsigned char*> backStarts;
                    for (std::size_t channel = 0; channel < channels; ++channel) {
                        back.push_back(std::make_unique<unsigned char[]>(offset + frames * sampleBytes));
                        backStarts.push_back(back.back().get() + offset);
                    }
                    Deinterleave(interleaved.get() + offset, channels, backStarts.data(), frames, sampleBytes, kernel);
                    for (std::size_t channel = 0; channel < channels; ++channel)
                        EXPECT_EQ(std::string(reinterpret_cast<const char*>(backStarts[channel]), frames * sampleBytes),
                                  inputs[channel].substr(offset))
                            << "back: channel " << channel << " of " << channels << ", " << sampleBytes << " bytes, "
                            << frames << " frames, +" << offset;
                }
}

INSTANTIATE_TEST_SUITE_P(Each, ShuffleKernel,
                         ::testing::Values(TShuffleKernel::Avx512Vbmi, TShuffleKernel::Ssse3, TShuffleKernel::Portable),
                         [](const auto& kernel) { return KernelName(kernel.param); });

}  // namespace
}  // namespace twinlace
