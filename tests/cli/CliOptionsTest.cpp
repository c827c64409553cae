// The command line's parsing, called directly.
#include "CliOptions.h"

#include <gtest/gtest.h>

namespace twinlace::cli {
namespace {

TEST(ParseArguments, MisuseIsNamed) {
    const std::pair<std::vector<std::string>, std::string> misuse[] = {
        {{}, "LEFT and RIGHT are required"},
        {{"-r", "a.wav", "b.wav"}, "option -r goes with --batch"},
        {{"--batch"}, "--batch needs at least one PATH"},
        {{"--batch", "-j", "many", "."}, "--jobs takes a whole number (0 for one per core), not 'many'"},
        {{"--batch", ".", "-o"}, "option -o needs a value"},
        {{"-fx", "a.wav", "b.wav"}, "unknown option -x"},
    };
    for (const auto& [arguments, message] : misuse) {
        const TCliRequest request = ParseArguments(arguments);
        ASSERT_TRUE(std::holds_alternative<TUsageError>(request)) << message;
        EXPECT_EQ(std::get<TUsageError>(request).message, message);
    }
}

TEST(ParseArguments, ShortOptionsCombineAndValuesFollow) {
    const TCliRequest batch = ParseArguments({"-rfj2", "--batch", "-oout", "day", "night"});
    ASSERT_TRUE(std::holds_alternative<TBatchRequest>(batch));
    const auto& request = std::get<TBatchRequest>(batch);
    EXPECT_TRUE(request.recursive && request.force);
    EXPECT_EQ(request.jobs, 2u);
    EXPECT_EQ(request.outputFolder, std::filesystem::path("out"));
    EXPECT_EQ(request.paths, (std::vector<std::filesystem::path>{"day", "night"}));

    const TCliRequest pair = ParseArguments({"-q", "--no-metadata", "song.L.wav", "song.R.wav"});
    ASSERT_TRUE(std::holds_alternative<TCombineRequest>(pair));
    const auto& combine = std::get<TCombineRequest>(pair);
    EXPECT_TRUE(combine.quiet && !combine.metadata && !combine.force);
    EXPECT_EQ(combine.output, std::filesystem::path("song.stereo.wav"));
}

}  // namespace
}  // namespace twinlace::cli
