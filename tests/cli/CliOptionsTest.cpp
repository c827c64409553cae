// The command line's parsing, called directly.
#include "CliOptions.h"

#include <gtest/gtest.h>

namespace twinlace::cli {
namespace {

TEST(ParseArguments, MisuseIsNamed) {
    const std::pair<std::vector<std::string>, std::string> misuse[] = {
        {{}, "LEFT and RIGHT are required"},
        {{"-r", "a.wav", "b.wav"}, "option -r goes with --batch or --split"},
        {{"--split"}, "--split needs at least one PATH"},
        {{"--split", "--batch", "."}, "--batch, --channels, --split and --verify do not go together"},
        {{"--separator", "_", "a.wav", "b.wav"}, "option --separator goes with --split"},
        {{"--split", "--separator", "+", "."}, "--separator takes '.', '_', '-' or ' ', not '+'"},
        {{"--batch"}, "--batch needs at least one PATH"},
        {{"--batch", "-j", "many", "."}, "--jobs takes a whole number (0 for one per core), not 'many'"},
        {{"--batch", ".", "-o"}, "option -o needs a value"},
        {{"-fx", "a.wav", "b.wav"}, "unknown option -x"},
        {{"", "b.wav"}, "an empty argument names no file"},
        {{"--batch", "-o", "", "."}, "-o takes a name, not an empty one"},
        {{"-v", "a.wav", "b.wav"}, "option -v goes with --batch or --split"},
        {{"--batch", "--output", "x.wav", "."}, "option --output does not go with --batch (-o names its folder)"},
        {{"a.wav", "b.wav", "c.wav", "--output", "d.wav"}, "OUTPUT is given twice, as an argument and with --output"},
        {{"-c", "--layout", "0x0", "a.wav", "b.wav"},
         "--layout takes stereo, 2.1, 3.0, 4.0, quad, 5.0, 5.1, 5.1(side), 7.1, or a mask in hex such as 0x3F, not '0x0'"},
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
    EXPECT_FALSE(combine.byChannels);

    const TCliRequest named = ParseArguments({"song.L.wav", "--output=out.wav", "song.R.wav"});
    EXPECT_EQ(std::get<TCombineRequest>(named).output, std::filesystem::path("out.wav"));
}

TEST(ParseArguments, ChannelsTakeEveryFileAndLeaveTheOutputToTheLayout) {
    const TCliRequest parsed = ParseArguments({"-fc", "--layout=0x3f", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav"});
    ASSERT_TRUE(std::holds_alternative<TCombineRequest>(parsed));
    const auto& request = std::get<TCombineRequest>(parsed);
    EXPECT_TRUE(request.byChannels && request.force);
    EXPECT_EQ(request.inputs.size(), 6u);
    EXPECT_EQ(request.inputs.back(), std::filesystem::path("6.wav"));
    EXPECT_EQ(request.output, std::filesystem::path());
    ASSERT_TRUE(request.layout);
    EXPECT_EQ(request.layout->name, "5.1");
}

}  // namespace
}  // namespace twinlace::cli
