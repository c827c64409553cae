/*
 * Turns the command line into one request for the chosen mode, or into a usage error, and builds
 * the help text. ParseArguments splits the arguments into options and positional ones and hands
 * each option to Apply, which records it in a TParsed. Checks across options wait for Finish,
 * since options may come in any order and a mode may be named last. Finish rejects combinations
 * that do not fit the mode, resolves the shard and fills the request. The help takes its layouts
 * and markers from the same tables the parser uses.
 */
#include "CliOptions.h"
#include "Processors.h"

#include <twinlace/PathEncoding.h>

#include <twinlace/ChannelPairing.h>

#include <algorithm>

namespace twinlace::cli {
namespace {

// Every option of either mode, with what it sets.
struct TParsed {
    TBatchRequest options;  // every mode's options, the batch's being the most
    // Holds the names as typed, without dashes, so a complaint can show the form the user gave:
    // "r" or "recursive".
    std::vector<std::string> batchOnly;  // batch options given, for a complaint outside --batch and --split
    bool batchMode = false;
    bool splitMode = false;
    bool verifyMode = false;
    bool checkMode = false;
    // Kept as raw text until ResolveShard, because what it means depends on --shard-count, which
    // may come later on the command line.
    std::optional<std::string> shard;
    std::optional<unsigned> shardCount;
    // Optional, so that Finish can tell a separator that was given from the default and complain
    // about it outside --split.
    std::optional<char> separator;
    bool channelsMode = false;
    std::optional<TChannelLayout> layout;
    std::optional<std::filesystem::path> output;
    bool help = false;
    bool version = false;
};

std::string Shown(const std::string& name) {
    // The length decides the dashes: "j" is shown as "-j" and "jobs" as "--jobs".
    return std::string(name.size() == 1 ? "-" : "--") + name;
}

std::string LayoutNames() {
    std::string names;
    // The comma after the last name is wanted, as the closing "or a mask" follows it.
    for (const auto& layout : KnownLayouts()) names += layout.name + ", ";
    return names + "or a mask in hex such as 0x3F (0x0 or poly: tracks, no speakers)";
}

std::optional<unsigned> ParseJobs(const std::string& text) {
    const auto jobs = batch::ParseWhole(text);
    // Text that is no whole number and a count above 1024 are both turned down; 1024 itself is
    // accepted.
    if (!jobs || *jobs > 1024) return std::nullopt;
    // Zero asks for the number of usable processors, so the result is ready to use as a thread
    // count.
    return *jobs == 0 ? batch::UsableProcessors() : *jobs;
}

// Applies option `name` ("f", "jobs", ...) with its value, if it takes one;
// gives an error message, or nothing.
std::optional<std::string> Apply(const std::string& name, const std::string* value, TParsed& parsed) {
    // `value` is null for an option that takes none. The branches that read it do so without a
    // test and rely on ParseArguments having supplied one for each name in TakesValue.
    auto& options = parsed.options;
    if (name == "f" || name == "force") options.force = true;
    else if (name == "q" || name == "quiet") options.quiet = true;
    else if (name == "h" || name == "help") parsed.help = true;
    else if (name == "version") parsed.version = true;
    else if (name == "no-metadata") options.metadata = false;
    else if (name == "batch") parsed.batchMode = true;
    else if (name == "split") parsed.splitMode = true;
    else if (name == "verify") parsed.verifyMode = true;
    else if (name == "check") parsed.checkMode = true;
    else if (name == "md5") options.md5 = true;
    else if (name == "loudness") options.loudness = true;
    else if (name == "json") options.json = true;
    else if (name == "separator") {
        // Comparing the whole string also turns down an empty value and one longer than a
        // character, so taking the first character below is sound.
        if (*value != "." && *value != "_" && *value != "-" && *value != " ")
            return "--separator takes '.', '_', '-' or ' ', not '" + *value + "'";
        parsed.separator = (*value)[0];
    }
    else if (name == "c" || name == "channels") parsed.channelsMode = true;
    else if ((name == "output" || name == "o" || name == "output-dir") && value->empty()) return Shown(name) + " takes a name, not an empty one";
    else if (name == "output") parsed.output = TextToPath(*value);
    else if (name == "layout") {
        // Looked up at once, so a wrong name is reported with the list of valid ones before later
        // options are read.
        parsed.layout = LayoutNamed(*value);
        if (!parsed.layout) return "--layout takes " + LayoutNames() + ", not '" + *value + "'";
    }
    else if (name == "r" || name == "recursive") options.recursive = true, parsed.batchOnly.push_back(name);
    else if (name == "n" || name == "dry-run") options.dryRun = true, parsed.batchOnly.push_back(name);
    else if (name == "v" || name == "verbose") options.verbose = true, parsed.batchOnly.push_back(name);
    else if (name == "o" || name == "output-dir") options.outputFolder = TextToPath(*value), parsed.batchOnly.push_back(name);
    else if (name == "shard") parsed.shard = *value, parsed.batchOnly.push_back(name);
    else if (name == "shard-count") {
        const auto count = batch::ParseWhole(*value);
        // Zero is refused here because a plan cannot be divided into no shares. The settle time
        // below does accept zero.
        if (!count || *count == 0) return "--shard-count takes a whole number of 1 or more, not '" + *value + "'";
        parsed.shardCount = *count;
        parsed.batchOnly.push_back(name);
    }
    else if (name == "settle") {
        const auto seconds = batch::ParseWhole(*value);
        if (!seconds) return "--settle takes a whole number of seconds, not '" + *value + "'";
        options.settleSeconds = *seconds;
        parsed.batchOnly.push_back(name);
    }
    else if (name == "j" || name == "jobs") {
        const auto jobs = ParseJobs(*value);
        // The message covers both refusals of ParseJobs, a text that is no number and a count that
        // is too high.
        if (!jobs) return "--jobs takes a whole number (0 for one per core), not '" + *value + "'";
        options.jobs = *jobs;
        parsed.batchOnly.push_back(name);
    } else {
        return "unknown option " + Shown(name);
    }
    return std::nullopt;
}

// Must name the same options whose branches in Apply read `*value`. A new option with a value
// belongs in both places: if it is missing here, Apply receives a null pointer for it.
bool TakesValue(const std::string& name) {
    return name == "j" || name == "jobs" || name == "o" || name == "output-dir" || name == "output" || name == "layout" ||
           name == "separator" || name == "shard" || name == "shard-count" || name == "settle";
}

// The batch's shard: as given, from the scheduler's environment, or none.
std::optional<std::string> ResolveShard(TParsed& parsed, const TEnvironment& environment) {
    // Nothing returned means success, with or without a shard; a string is the complaint. The
    // shard itself goes into parsed.options.
    if (!parsed.shard && !parsed.shardCount) return std::nullopt;
    if (parsed.shard && *parsed.shard != "auto") {
        // K/N already states its count, so a second one could contradict it.
        if (parsed.shardCount) return "--shard-count goes with --shard auto";
        parsed.options.shard = batch::ParseShard(*parsed.shard);
        if (!parsed.options.shard) return "--shard takes K/N (K from 0 to N-1) or auto, not '" + *parsed.shard + "'";
        return std::nullopt;
    }
    // Reached with --shard auto and also with --shard-count alone, which therefore implies auto.
    auto shard = batch::ShardFromEnvironment(environment, parsed.shardCount);
    if (auto* why = std::get_if<std::string>(&shard)) return *why;
    parsed.options.shard = std::get<TShard>(shard);
    return std::nullopt;
}

// The mode's request from the options and the arguments that are not options.
TCliRequest Finish(TParsed& parsed, const std::vector<std::string>& positional, const TEnvironment& environment) {
    // An empty argument often comes from an unset shell variable. It is refused before any mode
    // can take it for a path.
    if (std::find(positional.begin(), positional.end(), std::string()) != positional.end())
        return TUsageError{"an empty argument names no file"};
    // Each flag counts as 0 or 1, so a sum above 1 means that two or more modes were given. A sum
    // of 0 is the plain LEFT RIGHT form.
    if (parsed.batchMode + parsed.channelsMode + parsed.splitMode + parsed.verifyMode + parsed.checkMode > 1)
        return TUsageError{"--batch, --channels, --split, --verify and --check do not go together"};
    if (parsed.separator && !parsed.splitMode) return TUsageError{"option --separator goes with --split"};
    if (parsed.verifyMode) {
        // True also when no batch option was given, since all_of holds for an empty list.
        const bool onlyRecursive = std::all_of(parsed.batchOnly.begin(), parsed.batchOnly.end(),
                                               [](const std::string& name) { return name == "r" || name == "recursive"; });
        if (parsed.output || parsed.layout || !onlyRecursive || parsed.options.md5 || parsed.options.force)
            return TUsageError{"--verify takes only PATHs, -r, --json and --quiet"};
        if (positional.empty()) return TUsageError{"--verify needs at least one PATH"};
        // The braces fill the members in order: the paths, empty at first, then recursive, json
        // and quiet.
        TVerifyRequest verify{{}, parsed.options.recursive, parsed.options.json, parsed.options.quiet};
        for (const auto& path : positional) verify.paths.push_back(TextToPath(path));
        return verify;
    }
    if (parsed.checkMode) {
        // Looks for the batch options that concern output, -o and -n. The other batch options
        // pass, as a check scans and runs jobs like a batch.
        const auto writes = std::find_if(parsed.batchOnly.begin(), parsed.batchOnly.end(), [](const std::string& name) {
            return name == "o" || name == "output-dir" || name == "n" || name == "dry-run";
        });
        if (parsed.output || parsed.layout || writes != parsed.batchOnly.end() || parsed.options.md5 || parsed.options.force ||
            parsed.options.loudness || !parsed.options.metadata)
            return TUsageError{"--check writes nothing: it takes only PATHs, -r, -j, -v, --json, --shard and --quiet"};
        if (positional.empty()) return TUsageError{"--check needs at least one PATH"};
        // Comes after the checks on options and paths, so the environment is consulted only for a
        // command line that is otherwise accepted.
        if (auto error = ResolveShard(parsed, environment)) return TUsageError{*error};
        TCheckRequest check;
        // Assigns just the batch part of the request. Its list of paths is still empty at this
        // point, and the loop below fills it.
        static_cast<TBatchRequest&>(check) = parsed.options;
        for (const auto& path : positional) check.paths.push_back(TextToPath(path));
        return check;
    }
    // --verify and --check have returned by now, so what is left to turn away is --json with a
    // plain or --channels combine.
    if (parsed.options.json && !parsed.batchMode && !parsed.splitMode)
        return TUsageError{"option --json goes with --batch, --split, --verify or --check"};
    if (parsed.splitMode || parsed.batchMode)
        if (auto error = ResolveShard(parsed, environment)) return TUsageError{*error};
    if (parsed.splitMode) {
        if (parsed.output) return TUsageError{"option --output does not go with --split (-o names its folder)"};
        if (parsed.layout) return TUsageError{"option --layout goes with --channels"};
        if (positional.empty()) return TUsageError{"--split needs at least one PATH"};
        TSplitRequest split;
        static_cast<TBatchRequest&>(split) = parsed.options;
        for (const auto& path : positional) split.paths.push_back(TextToPath(path));
        // A path's character type differs between platforms, hence the cast. The four accepted
        // separators are plain ASCII, so the value is unchanged by it.
        split.separator = static_cast<std::filesystem::path::value_type>(parsed.separator.value_or('.'));
        return split;
    }
    if (parsed.batchMode) {
        if (parsed.output) return TUsageError{"option --output does not go with --batch (-o names its folder)"};
        if (parsed.layout) return TUsageError{"option --layout goes with --channels"};
        if (positional.empty()) return TUsageError{"--batch needs at least one PATH"};
        // The parsed options already are a batch request, so the paths go straight into them.
        for (const auto& path : positional) parsed.options.paths.push_back(TextToPath(path));
        return parsed.options;
    }
    // From here on the request is for a single combine, where batch options have no meaning. The
    // first one given is named.
    if (!parsed.batchOnly.empty())
        return TUsageError{"option " + Shown(parsed.batchOnly.front()) + " goes with --batch, --split or --check"};
    // A lone "-" gets this far because ParseArguments treats it as positional, and `--output -`
    // delivers it as a value. An output that was not given compares unequal to any path.
    if (parsed.output == std::filesystem::path("-") || (positional.size() == 3 && positional[2] == "-"))
        return TUsageError{"OUTPUT '-' would be standard output, but a WAV file states its sizes before its samples: "
                           "name a file"};
    TCombineRequest request;
    // Copies only the options a single combine shares with a batch.
    static_cast<TCommonOptions&>(request) = parsed.options;
    for (const auto& path : positional) request.inputs.push_back(TextToPath(path));
    if (parsed.channelsMode) {
        // Counted before the layout is looked at, so one file is refused even when a layout is
        // named.
        if (request.inputs.size() < 2) return TUsageError{"--channels needs at least two FILEs"};
        request.byChannels = true;
        request.layout = parsed.layout;
        // An empty path stands for an output that was not given. Empty values cannot come from the
        // user, as Apply refuses them.
        request.output = parsed.output.value_or(std::filesystem::path());
        return request;
    }
    if (parsed.layout) return TUsageError{"option --layout goes with --channels"};
    // The order of these checks matters: after them there are two or three inputs, and a third one
    // is the only statement of the output.
    if (request.inputs.size() < 2) return TUsageError{"LEFT and RIGHT are required"};
    if (request.inputs.size() > 3) return TUsageError{"too many arguments"};
    if (request.inputs.size() == 3 && parsed.output) return TUsageError{"OUTPUT is given twice, as an argument and with --output"};
    if (request.inputs.size() == 3) {
        // The third argument is the output, so it is moved out of the inputs, leaving LEFT and
        // RIGHT.
        request.output = request.inputs.back();
        request.inputs.pop_back();
    } else {
        request.output = parsed.output ? *parsed.output : PairOutputName(request.inputs[0]);
    }
    return request;
}

}  // namespace

// `text` wrapped at spaces into lines of at most 79 columns, each line but
// the first indented by `indent` spaces (the first starts at column `start`).
std::string Wrapped(const std::string& text, std::size_t start = 0, std::size_t indent = 0) {
    constexpr std::size_t Width = 79;
    std::string wrapped;
    std::size_t column = start;
    std::size_t at = 0;
    while (at < text.size()) {
        // For the last word find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        // The word needs a space before it, hence the 1. At column 75 a word of 3 ends at 79 and
        // stays, while one of 4 would reach 80 and moves down. The first two tests prevent a break
        // where the line holds no word yet, so a word longer than a line is written whole.
        if (column > start && column > indent && column + 1 + word.size() > Width) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            column = indent;
        } else if (at > 0) {
            // Puts back the space that separated the words. The first word has none, and a line
            // break takes its place elsewhere.
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        // Steps over the space. After the last word this goes past the end of the text and stops
        // the loop.
        at = end + 1;
    }
    return wrapped + "\n";
}

// The markers and layouts --channels knows, from the core's one table.
std::string ChannelsText() {
    using TKind = TChannelLayout::TKind;
    std::string markers;
    // Markers whose bit is 0 are left out of this list; the ambisonic ones appear further down
    // through their layouts.
    for (const auto& marker : ChannelMarkers())
        if (marker.bit != 0) markers += "." + marker.name + " ";
    const auto markersOf = [](const TChannelLayout& layout) {
        std::string own;
        for (const auto& marker : layout.markers) own += (own.empty() ? "" : " ") + marker;
        return own;
    };
    // Three lists, because the text introduces each kind of layout in its own sentence.
    std::string layouts, bFormat, acn;
    for (const auto& layout : KnownLayouts()) {
        if (layout.kind == TKind::Speakers && layout.name != "stereo")
            layouts += (layouts.empty() ? "" : ", ") + layout.name + " (" + markersOf(layout) + ")";
        if (layout.kind == TKind::BFormat) bFormat = layout.name + " (" + markersOf(layout) + ")";
        // Shows just the first and last marker, as the full series would be long.
        if (layout.kind == TKind::AmbisonicChannels)
            acn += (acn.empty() ? "" : ", ") + layout.name + " (" + layout.markers.front() + " to " + layout.markers.back() + ")";
    }
    return Wrapped("With --channels, each FILE is one channel, named by a marker before .wav: " + markers +
                   "(or with _, - or a space, in any case). Given in any order, they are put in WAVE order, and the "
                   "markers tell the layout: " +
                   layouts +
                   ". Ls Rs are the back pair, Lss Rss the sides, Ltf Rtf Ltr Rtr the top front and top back "
                   "speakers, Lts Rts the top pair of a .2 bed (written as the top front pair). Ambisonic components "
                   "make " + bFormat + ", written with the B-format subtype, and " + acn +
                   ", in ACN order; both with no speakers (mask 0). Their samples are copied as they are: going "
                   "between FuMa and SN3D (AmbiX) weights is no copy, and is not done. Numbered files (take_1.wav, "
                   "_Tr1, .01, and _A _B _C for tracks 10 to 12) are a recorder's tracks: put in track order into "
                   "NAME.poly.wav with no speakers (mask 0), two into NAME.stereo.wav; a track missing between 1 and "
                   "the last is refused (--layout 0x0 takes them as given). OUTPUT defaults to the stem "
                   "and the layout's name: mix.L.wav ... mix.Rs.wav give mix.5.1.wav. --layout takes the files in the "
                   "order given instead:");
}

std::string LayoutOptionText() {
    std::string names;
    for (const auto& layout : KnownLayouts()) names += layout.name + ", ";
    // The option's column is 23 characters wide: 6 spaces, 8 for --layout, a space, 4 for NAME and
    // 4 spaces. Wrapped gets 23 both as the start and as the indent, so its lines align with the
    // first. Changing this string means changing both numbers.
    return "      --layout NAME    " +
           Wrapped("with --channels: the layout, one of " + names +
                       "or a channel mask in hex (0x3F; 0x0 or poly: a recorder's tracks, no speakers); the FILEs are "
                       "taken in the order given (numbered files by their numbers)",
                   23, 23);
}

std::string UsageText() {
    // These lines are broken by hand, while ChannelsText and LayoutOptionText wrap themselves and
    // end in a newline. A layout added to the table therefore appears in the help without an edit
    // here.
    return "Usage: twinlace-cli [options] LEFT RIGHT [OUTPUT]\n"
           "       twinlace-cli [options] --channels FILE... [--output OUTPUT]\n"
           "       twinlace-cli [options] --batch PATH...\n"
           "       twinlace-cli [options] --split PATH...\n"
           "       twinlace-cli --verify [-r] [--json] PATH...\n"
           "       twinlace-cli --check [-r] [-j N] [--json] PATH...\n"
           "Interleave mono PCM WAV files into one WAV file: a stereo pair, LEFT first,\n"
           "or the stems of a surround mix in WAVE order; or split one into mono files.\n"
           "\n"
           "OUTPUT defaults to LEFT's name without its channel marker, followed by\n"
           "\".stereo.wav\" (song.L.wav and take_L.wav give song.stereo.wav and\n"
           "take.stereo.wav); a name without a marker gives up to two extensions to it.\n"
           "The output takes LEFT's (the first channel's) timecode, origin and names:\n"
           "bext (with a coding-history line for the combine), iXML (one track per\n"
           "channel), LIST INFO, markers, loops and cart; and another channel's where\n"
           "the first has none.\n"
           "\n" +
           ChannelsText() +
           "  twinlace-cli --channels mix.L.wav mix.C.wav mix.R.wav mix.Ls.wav \\\n"
           "                          mix.Rs.wav mix.LFE.wav\n"
           "  twinlace-cli --channels --layout 5.1 --output mix.wav 1.wav 2.wav 3.wav \\\n"
           "                          4.wav 5.wav 6.wav\n"
           "\n"
           "With --batch, each PATH is a folder to scan or a file to take. Files in one\n"
           "folder whose names differ only in their channel markers form a pair (.L and\n"
           ".R) or a set of a layout above, combined into the name without the marker\n"
           "followed by .stereo.wav or the layout's name (\"Ton 1 L.WAV\" and\n"
           "\"Ton 1 R.WAV\" give \"Ton 1.stereo.wav\"; mix_L.wav ... mix_Rs.wav give\n"
           "mix.5.1.wav). Numbered files form a take only when their iXML says they\n"
           "are one (one FAMILY_UID, as a recorder and --split write it, or one SCENE\n"
           "and TAKE with a TRACK_COUNT of the files): demo_1.wav and demo_2.wav may be\n"
           "two songs.\n"
           "\n"
           "With --split, each WAV file of two or more channels in the PATHs (files and\n"
           "folders, as --batch takes them) becomes one mono file per channel, in one\n"
           "pass: the name without .wav (and without .stereo or a layout's name), the\n"
           "separator and the channel's marker: song.stereo.wav gives song.L.wav and\n"
           "song.R.wav, mix.5.1.wav gives mix.L.wav ... mix.Rs.wav, and channels no\n"
           "layout names are numbered (take.1.wav ...). Each mono file keeps the\n"
           "samples bit for bit, the file's form and its metadata, its own iXML track.\n"
           "\n"
           "Every combine and split checks the channels as their samples go by and\n"
           "warns of a channel that is digitally silent or never rises above -60 dBFS,\n"
           "of 3 or more samples in a row at full scale, of samples that are not\n"
           "numbers (float files), and of two channels that are identical or one the\n"
           "other inverted.\n"
           "\n"
           "Options:\n"
           "  -f, --force          replace an existing output\n"
           "  -q, --quiet          print neither progress nor the summary (with --batch,\n"
           "                       only the refused and failed pairs and sets)\n"
           "      --no-metadata    write only the format and the samples\n"
           "      --md5            store an MD5 chunk of the samples, hashed as they are\n"
           "                       written\n"
           "      --loudness       measure each output's loudness (EBU R128) as it is\n"
           "                       written, into its bext chunk and the report\n"
           "  -c, --channels       combine the FILEs, one channel each, by their markers\n"
           + LayoutOptionText() +
           "      --output OUTPUT  the output file\n"
           "      --batch          combine every pair and set found in the PATHs\n"
           "      --split          split every WAV of two or more channels in the PATHs\n"
           "      --separator SEP  with --split: '.' (the default), '_', '-' or ' '\n"
           "      --verify         check each file's structure and MD5 chunk against its\n"
           "                       samples: the FILEs, and the WAV files in FOLDERs\n"
           "      --check          measure and check every WAV file in the PATHs, writing\n"
           "                       nothing: loudness (EBU R128) and channel faults; exit\n"
           "                       status 1 when a file shows one (it takes -r, -j, -v,\n"
           "                       --json and --shard as --batch does)\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "With --batch and --split:\n"
           "  -r, --recursive      scan sub-folders too\n"
           "  -o, --output-dir DIR write the outputs into DIR\n"
           "  -j, --jobs N         work on N at once (0: one per core)\n"
           "  -n, --dry-run        print the plan and touch nothing\n"
           "  -v, --verbose        also name the links not followed\n"
           "      --settle SECONDS leave files changed in the last SECONDS for a later run\n"
           "                       (a hot folder that copiers still fill)\n"
           "      --json           report in JSON Lines: one object per pair, set or\n"
           "                       file, then a summary (see twinlace-cli(1))\n"
           "      --shard K/N      take only share K (0 to N-1) of N of the plan, split\n"
           "                       by each output's path; the N shards make the whole\n"
           "      --shard auto     K and N from a Slurm array task (SLURM_ARRAY_TASK_ID,\n"
           "                       SLURM_ARRAY_TASK_COUNT) or a Kubernetes indexed Job\n"
           "                       (JOB_COMPLETION_INDEX); --shard-count N gives N, so\n"
           "                       a Slurm task resubmitted alone keeps its share\n"
           "\n"
           "Exit status: 0 written (or verified), 1 refused or failed (or an MD5 that does\n"
           "not match), 2 bad usage, 128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP),\n"
           "with nothing left behind.\n";
}

TCliRequest ParseArguments(const std::vector<std::string>& arguments, const TEnvironment& environment) {
    TParsed parsed;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone "-" are too short to be options and are kept as positional,
        // so that Finish can give its own message for each. After "--" everything is positional,
        // which allows file names that begin with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // One long option, or a cluster of short ones of which the last may take a value.
        const bool isLong = argument[1] == '-';
        // Pairs of name and value. No value differs from an empty one: "--output=" has an empty
        // value, which Apply refuses, while "--output" takes the next argument.
        std::vector<std::pair<std::string, std::optional<std::string>>> options;
        if (isLong) {
            const auto equals = argument.find('=');
            // The name lies between the dashes and the first '=', so "--jobs=4" gives "jobs" and
            // "4". Later '=' signs belong to the value.
            std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals == std::string::npos) options.emplace_back(std::move(name), std::nullopt);
            else options.emplace_back(std::move(name), argument.substr(equals + 1));
        } else {
            for (std::size_t at = 1; at < argument.size(); ++at) {
                const std::string name(1, argument[at]);
                // The rest of the cluster becomes the value: "-rj4" is -r and then -j with "4".
                // When the letter is the last, as in "-rj", it gets no value here and takes the
                // next argument below.
                if (TakesValue(name) && at + 1 < argument.size()) {
                    options.emplace_back(name, argument.substr(at + 1));
                    break;
                }
                options.emplace_back(name, std::nullopt);
            }
        }
        for (auto& [name, value] : options) {
            if (TakesValue(name) && !value) {
                if (i + 1 >= arguments.size()) return TUsageError{"option " + argument + " needs a value"};
                // Advancing `i` consumes the argument, so the outer loop does not read it again.
                // It is taken as it is, even when it starts with a dash.
                value = arguments[++i];
            } else if (!TakesValue(name) && value) {
                // Only the long form gets here, through '=', since a letter in a cluster receives
                // a value only if it takes one. That is why the two dashes can be fixed.
                return TUsageError{"option --" + name + " takes no value"};
            }
            if (auto error = Apply(name, value ? &*value : nullptr, parsed)) return TUsageError{*error};
        }
    }
    // Answered before Finish, so --help works without paths or beside modes that conflict. An
    // unknown option or a bad value has already ended the parse by then.
    if (parsed.help) return THelpRequest{};
    if (parsed.version) return TVersionRequest{};

    return Finish(parsed, positional, environment);
}

}  // namespace twinlace::cli
