#include "Interleave.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace twinlace {
namespace {

// Every fast path against the plain definition: sample after sample, channel
// after channel; and back, every channel as it was. Odd lengths and starts
// that are not aligned, since blocks begin wherever a file's samples do. The
// buffers are exactly as long as they must be, so the sanitizers see any
// byte written past them.
TEST(Interleave, EveryPathGivesTheFramesInOrderAndBack) {
    for (std::size_t channels : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        for (std::size_t sampleBytes : {1u, 2u, 3u, 4u, 5u, 8u})
            for (std::size_t frames : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 1001u})
                for (std::size_t offset : {0u, 1u, 3u}) {
                    std::vector<std::string> inputs;
                    std::vector<const unsigned char*> starts;
                    for (std::size_t channel = 0; channel < channels; ++channel) {
                        std::string bytes(offset + frames * sampleBytes, '\0');
                        for (std::size_t i = 0; i < bytes.size(); ++i)
                            bytes[i] = static_cast<char>(i * 7 + channel * 31 + (i >> 8));
                        inputs.push_back(std::move(bytes));
                    }
                    for (const auto& input : inputs) starts.push_back(reinterpret_cast<const unsigned char*>(input.data()) + offset);
                    std::string expected;
                    for (std::size_t i = 0; i < frames; ++i)
                        for (const auto& input : inputs) expected += input.substr(offset + i * sampleBytes, sampleBytes);
                    std::string interleaved(offset + expected.size(), '\0');
                    Interleave(starts.data(), channels, reinterpret_cast<unsigned char*>(interleaved.data()) + offset, frames,
                               sampleBytes);
                    EXPECT_EQ(interleaved.substr(offset), expected)
                        << channels << " channels, " << sampleBytes << " bytes, " << frames << " frames, +" << offset;

                    std::vector<std::unique_ptr<unsigned char[]>> back;
                    std::vector<unsigned char*> backStarts;
                    for (std::size_t channel = 0; channel < channels; ++channel) {
                        back.push_back(std::make_unique<unsigned char[]>(offset + frames * sampleBytes));
                        backStarts.push_back(back.back().get() + offset);
                    }
                    Deinterleave(reinterpret_cast<const unsigned char*>(interleaved.data()) + offset, channels,
                                 backStarts.data(), frames, sampleBytes);
                    for (std::size_t channel = 0; channel < channels; ++channel)
                        EXPECT_EQ(std::string(reinterpret_cast<const char*>(backStarts[channel]), frames * sampleBytes),
                                  inputs[channel].substr(offset))
                            << "back: channel " << channel << " of " << channels << ", " << sampleBytes << " bytes, "
                            << frames << " frames, +" << offset;
                }
}

}  // namespace
}  // namespace twinlace
