// The command line's parsing, called directly.
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace twinlace::cli {
namespace {

// The rows pin the full wording of the errors, so rewording a message in the parser means changing
// it here too. They hold the arguments alone, without a program name in front, which is why the
// row `{}` already counts as missing LEFT and RIGHT.
TEST(ParseArguments, MisuseIsNamed) {
    // The option a message names need not be spelled as typed: `-j many` is reported under --jobs,
    // while `-r` and `--output` come back as given. In a combined group only the bad letter is
    // named, so `-fx` accepts f and complains of -x. The shard rows mark the range: with N = 2, K
    // may be 0 or 1, so 2/2 is refused.
    const std::pair<std::vector<std::string>, std::string> misuse[] = {
        {{}, "LEFT and RIGHT are required"},
        {{"-r", "a.wav", "b.wav"}, "option -r goes with --batch, --split or --check"},
        {{"--split"}, "--split needs at least one PATH"},
        {{"--split", "--batch", "."}, "--batch, --channels, --split, --verify and --check do not go together"},
        {{"--separator", "_", "a.wav", "b.wav"}, "option --separator goes with --split"},
        {{"--split", "--separator", "+", "."}, "--separator takes '.', '_', '-' or ' ', not '+'"},
        {{"--batch"}, "--batch needs at least one PATH"},
        {{"--batch", "-j", "many", "."}, "--jobs takes a whole number (0 for one per core), not 'many'"},
        {{"--batch", ".", "-o"}, "option -o needs a value"},
        {{"-fx", "a.wav", "b.wav"}, "unknown option -x"},
        {{"", "b.wav"}, "an empty argument names no file"},
        {{"--batch", "-o", "", "."}, "-o takes a name, not an empty one"},
        {{"-v", "a.wav", "b.wav"}, "option -v goes with --batch, --split or --check"},
        {{"--batch", "--output", "x.wav", "."}, "option --output does not go with --batch (-o names its folder)"},
        {{"a.wav", "b.wav", "c.wav", "--output", "d.wav"}, "OUTPUT is given twice, as an argument and with --output"},
        {{"--shard", "1/2", "a.wav", "b.wav"}, "option --shard goes with --batch, --split or --check"},
        {{"--batch", "--shard", "2/2", "."}, "--shard takes K/N (K from 0 to N-1) or auto, not '2/2'"},
        {{"--batch", "--shard", "1/2", "--shard-count", "2", "."}, "--shard-count goes with --shard auto"},
        {{"--json", "a.wav", "b.wav"}, "option --json goes with --batch, --split, --verify or --check"},
        {{"--verify", "-f", "a.wav"}, "--verify takes only PATHs, -r, --json and --quiet"},
        {{"--verify", "-j", "2", "a.wav"}, "--verify takes only PATHs, -r, --json and --quiet"},
        {{"-c", "--layout", "0x", "a.wav", "b.wav"},
         "--layout takes stereo, 2.1, 3.0, 4.0, quad, 5.0, 5.1, 5.1(side), 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4, bformat, ambix1, ambix2, ambix3, or a mask in hex such as 0x3F (0x0 or poly: tracks, no speakers), not '0x'"},
        // Reserved speaker bits, and the "all speakers" bit.
        {{"-c", "--layout", "0xFFFFFFFF", "a.wav", "b.wav"},
         "--layout takes stereo, 2.1, 3.0, 4.0, quad, 5.0, 5.1, 5.1(side), 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4, bformat, ambix1, ambix2, ambix3, or a mask in hex such as 0x3F (0x0 or poly: tracks, no speakers), not '0xFFFFFFFF'"},
        {{"-c", "--layout", "0x40003", "a.wav", "b.wav"},
         "--layout takes stereo, 2.1, 3.0, 4.0, quad, 5.0, 5.1, 5.1(side), 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4, bformat, ambix1, ambix2, ambix3, or a mask in hex such as 0x3F (0x0 or poly: tracks, no speakers), not '0x40003'"},
    };
    for (const auto& [arguments, message] : misuse) {
        const TCliRequest request = ParseArguments(arguments);
        // Asserted before the std::get below, which would throw std::bad_variant_access on a
        // request that parsed. The streamed message tells which row failed.
        ASSERT_TRUE(std::holds_alternative<TUsageError>(request)) << message;
        EXPECT_EQ(std::get<TUsageError>(request).message, message);
    }
}

// --shard auto reads the scheduler's variables, and only then.
TEST(ParseArguments, ShardsFromTheSchedulersEnvironment) {
    using TVariables = std::map<std::string, std::string>;
    // Shards count from 0, so an array numbered from 1 is shifted by its minimum: ID 4 with MIN 1
    // and COUNT 4 gives 4 - 1 = 3, TShard{3, 4}. IDs from 0 to 6 for only 4 tasks cannot be
    // consecutive, hence the error about gaps. With --shard-count the ID is used unshifted: ID 3
    // with MIN 3 stays 3 of 4, and ID 4 is out of range. The count on its own also reads the
    // environment, as the JOB_COMPLETION_INDEX rows show, whereas an explicit 0/3 wins over the
    // variables.
    const struct {
        TVariables variables;
        std::vector<std::string> options;
        // Holds the shard a row should yield, or the error text it should end in; the loop picks
        // its checks by which of the two is present.
        std::variant<TShard, std::string> expected;
    } cases[] = {
        {{{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_MIN", "0"}}, {"--shard", "auto"}, TShard{2, 4}},
        {{{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_MAX", "4"}}, {"--shard=auto"}, TShard{3, 4}},
        {{{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_MAX", "6"}}, {"--shard", "auto"}, "the Slurm array's task IDs have gaps: submit it as --array=0-3"},
        // Index 3 of a four-task array resubmitted alone keeps its share only when told the array's size.
        {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "1"}, {"SLURM_ARRAY_TASK_MIN", "3"},
          {"SLURM_ARRAY_TASK_MAX", "3"}}, {"--shard", "auto", "--shard-count", "4"}, TShard{3, 4}},
        {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "1"}, {"SLURM_ARRAY_TASK_MIN", "3"},
          {"SLURM_ARRAY_TASK_MAX", "3"}}, {"--shard", "auto"},
         "this Slurm array has one task, SLURM_ARRAY_TASK_ID 3: to rerun one share of a larger array, give --shard-count N "
         "(the whole array's tasks)"},
        {{{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_COUNT", "1"}, {"SLURM_ARRAY_TASK_MIN", "0"}}, {"--shard", "auto"}, TShard{0, 1}},
        {{{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, {"--shard", "auto", "--shard-count", "4"},
         "SLURM_ARRAY_TASK_ID is not below --shard-count: number the array from 0 (--array=0-3)"},
        {{{"JOB_COMPLETION_INDEX", "7"}}, {"--shard", "auto", "--shard-count", "8"}, TShard{7, 8}},
        {{{"JOB_COMPLETION_INDEX", "7"}}, {"--shard-count", "8"}, TShard{7, 8}},
        {{{"JOB_COMPLETION_INDEX", "8"}}, {"--shard-count", "8"}, "JOB_COMPLETION_INDEX is not below --shard-count"},
        {{{"JOB_COMPLETION_INDEX", "0"}}, {"--shard", "auto"},
         "JOB_COMPLETION_INDEX gives this task's index; --shard-count must give the Job's completions"},
        {{}, {"--shard", "auto"}, "--shard auto found neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX"},
        {{{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, {"--shard", "0/3"}, TShard{0, 3}},
    };
    for (const auto& [variables, options, expected] : cases) {
        std::vector<std::string> arguments = options;
        // A batch is a mode that accepts sharding, so a row's outcome depends on its shard options
        // alone. The two added arguments also guarantee that `arguments[1]` exists for the failure
        // message below.
        arguments.insert(arguments.end(), {"--batch", "."});
        // Replaces the process environment, so the result is the same when the tests themselves
        // run inside a Slurm or Kubernetes job. An absent variable comes back as nullopt, which
        // keeps unset apart from set but empty.
        const auto environment = [&](const char* name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        const TCliRequest request = ParseArguments(arguments, environment);
        if (const auto* shard = std::get_if<TShard>(&expected)) {
            // The streamed std::get runs only when the assertion fails, and then shows the usage
            // error that came instead of a batch.
            ASSERT_TRUE(std::holds_alternative<TBatchRequest>(request)) << std::get<TUsageError>(request).message;
            EXPECT_EQ(std::get<TBatchRequest>(request).shard, *shard) << arguments[1];
        } else {
            ASSERT_TRUE(std::holds_alternative<TUsageError>(request));
            EXPECT_EQ(std::get<TUsageError>(request).message, std::get<std::string>(expected));
        }
    }
    // Inside an array job that is not about this batch, a batch does its whole plan.
    const auto slurm = [](const char* name) -> std::optional<std::string> { return std::string(name).starts_with("SLURM") ? "1" : ""; };
    // Neither --shard nor --shard-count is given here, so the shard must stay unset although the
    // lookup answers "1" for any name that starts with SLURM.
    EXPECT_FALSE(std::get<TBatchRequest>(ParseArguments({"--batch", "."}, slurm)).shard);
}

TEST(ParseArguments, ShortOptionsCombineAndValuesFollow) {
    // In a group, the first letter that takes a value uses up the rest of the argument: `-rfj2` is
    // -r, -f and -j with 2, and `-oout` is -o with "out". What remains, day and night, become the
    // paths in the order given.
    const TCliRequest batch = ParseArguments({"-rfj2", "--batch", "-oout", "day", "night"});
    ASSERT_TRUE(std::holds_alternative<TBatchRequest>(batch));
    const auto& request = std::get<TBatchRequest>(batch);
    EXPECT_TRUE(request.recursive && request.force);
    EXPECT_EQ(request.jobs, 2u);
    EXPECT_EQ(request.outputFolder, std::filesystem::path("out"));
    EXPECT_EQ(request.paths, (std::vector<std::filesystem::path>{"day", "night"}));

    // With two files and no OUTPUT the parser itself derives the name: song.L.wav and song.R.wav
    // give song.stereo.wav.
    const TCliRequest pair = ParseArguments({"-q", "--no-metadata", "song.L.wav", "song.R.wav"});
    ASSERT_TRUE(std::holds_alternative<TCombineRequest>(pair));
    const auto& combine = std::get<TCombineRequest>(pair);
    EXPECT_TRUE(combine.quiet && !combine.metadata && !combine.force);
    EXPECT_EQ(combine.output, std::filesystem::path("song.stereo.wav"));
    EXPECT_FALSE(combine.byChannels);

    // An option may stand between the two channels without disturbing which is left and which is
    // right, and a named output replaces the derived one.
    const TCliRequest named = ParseArguments({"song.L.wav", "--output=out.wav", "song.R.wav"});
    EXPECT_EQ(std::get<TCombineRequest>(named).output, std::filesystem::path("out.wav"));
}

TEST(ParseArguments, ChannelsTakeEveryFileAndLeaveTheOutputToTheLayout) {
    // The mask 0x3f has six bits set, one speaker for each of the six inputs. With -c all the
    // positional arguments are inputs; in a pair, a third one would be the output.
    const TCliRequest parsed = ParseArguments({"-fc", "--layout=0x3f", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav"});
    ASSERT_TRUE(std::holds_alternative<TCombineRequest>(parsed));
    const auto& request = std::get<TCombineRequest>(parsed);
    EXPECT_TRUE(request.byChannels && request.force);
    EXPECT_EQ(request.inputs.size(), 6u);
    EXPECT_EQ(request.inputs.back(), std::filesystem::path("6.wav"));
    // An empty path means that no output has been named yet, unlike a pair, whose default is
    // filled in while parsing.
    EXPECT_EQ(request.output, std::filesystem::path());
    // Guards the dereference on the next line, which would be undefined for an unset layout.
    ASSERT_TRUE(request.layout);
    // A mask that matches a known layout gets that layout's name, so 0x3f and "5.1" mean the same
    // from here on.
    EXPECT_EQ(request.layout->name, "5.1");
}

}  // namespace
}  // namespace twinlace::cli
