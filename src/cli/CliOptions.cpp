#include "CliOptions.h"

#include "PathEncoding.h"

#include "FileNames.h"

#include <charconv>
#include <thread>

namespace twinlace::cli {
namespace {

// Every option of either mode, with what it sets.
struct TParsed {
    TBatchRequest batch;  // also holds the common options of pair mode
    std::vector<std::string> batchOnly;  // batch options given, for a pair-mode complaint
    bool batchMode = false;
    bool help = false;
    bool version = false;
};

std::optional<unsigned> ParseJobs(const std::string& text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs > 1024) return std::nullopt;
    return jobs == 0 ? std::max(1u, std::thread::hardware_concurrency()) : jobs;
}

// Applies option `name` ("f", "jobs", ...) with its value, if it takes one;
// gives an error message, or nothing.
std::optional<std::string> Apply(const std::string& name, const std::string* value, TParsed& parsed) {
    auto& batch = parsed.batch;
    if (name == "f" || name == "force") batch.force = true;
    else if (name == "q" || name == "quiet") batch.quiet = true;
    else if (name == "h" || name == "help") parsed.help = true;
    else if (name == "version") parsed.version = true;
    else if (name == "no-metadata") batch.metadata = false;
    else if (name == "batch") parsed.batchMode = true;
    else if (name == "r" || name == "recursive") batch.recursive = true, parsed.batchOnly.push_back(name);
    else if (name == "n" || name == "dry-run") batch.dryRun = true, parsed.batchOnly.push_back(name);
    else if (name == "o" || name == "output-dir") batch.outputFolder = TextToPath(*value), parsed.batchOnly.push_back(name);
    else if (name == "j" || name == "jobs") {
        const auto jobs = ParseJobs(*value);
        if (!jobs) return "--jobs takes a whole number (0 for one per core), not '" + *value + "'";
        batch.jobs = *jobs;
        parsed.batchOnly.push_back(name);
    } else {
        return "unknown option " + std::string(name.size() == 1 ? "-" : "--") + name;
    }
    return std::nullopt;
}

bool TakesValue(const std::string& name) {
    return name == "j" || name == "jobs" || name == "o" || name == "output-dir";
}

}  // namespace

std::string UsageText() {
    return "Usage: twinlace-cli [options] LEFT RIGHT [OUTPUT]\n"
           "       twinlace-cli [options] --batch PATH...\n"
           "Interleave two mono PCM WAV files into one stereo WAV file, LEFT first.\n"
           "\n"
           "OUTPUT defaults to LEFT with up to two extensions replaced by \".stereo.wav\"\n"
           "(song.L.wav gives song.stereo.wav). The stereo file carries LEFT's metadata,\n"
           "made true for it: bext (timecode, origin, coding history), iXML (a two-track\n"
           "list), LIST INFO, markers, loops and cart; RIGHT's stands in where LEFT has none.\n"
           "\n"
           "With --batch, each PATH is a folder to scan or a file to take. Two files in\n"
           "one folder pair when their names differ only in a channel marker before a\n"
           ".wav extension: .L/.R, _L/_R, -L/-R or \" L\"/\" R\", in either case. The output\n"
           "is the name without the marker followed by .stereo.wav (\"Ton 1 L.WAV\" and\n"
           "\"Ton 1 R.WAV\" give \"Ton 1.stereo.wav\").\n"
           "\n"
           "Options:\n"
           "  -f, --force          replace an existing output\n"
           "  -q, --quiet          print neither progress nor the summary (with --batch,\n"
           "                       only the refused and failed pairs)\n"
           "      --no-metadata    write only the format and the samples\n"
           "      --batch          combine every pair found in the PATHs\n"
           "  -r, --recursive      with --batch: scan sub-folders too\n"
           "  -o, --output-dir DIR with --batch: write the outputs into DIR\n"
           "  -j, --jobs N         with --batch: combine N pairs at once (0: one per core)\n"
           "  -n, --dry-run        with --batch: print the plan and touch nothing\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Exit status: 0 written, 1 refused or failed, 2 bad usage, 128+N stopped by\n"
           "signal N (SIGINT, SIGTERM, SIGHUP), with nothing left behind.\n";
}

TCliRequest ParseArguments(const std::vector<std::string>& arguments) {
    TParsed parsed;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
        std::vector<std::pair<std::string, std::optional<std::string>>> options;
        if (isLong) {
            const auto equals = argument.find('=');
            std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals == std::string::npos) options.emplace_back(std::move(name), std::nullopt);
            else options.emplace_back(std::move(name), argument.substr(equals + 1));
        } else {
            for (std::size_t at = 1; at < argument.size(); ++at) {
                const std::string name(1, argument[at]);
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
                value = arguments[++i];
            } else if (!TakesValue(name) && value) {
                return TUsageError{"option --" + name + " takes no value"};
            }
            if (auto error = Apply(name, value ? &*value : nullptr, parsed)) return TUsageError{*error};
        }
    }
    if (parsed.help) return THelpRequest{};
    if (parsed.version) return TVersionRequest{};

    if (parsed.batchMode) {
        if (positional.empty()) return TUsageError{"--batch needs at least one PATH"};
        for (const auto& path : positional) parsed.batch.paths.push_back(TextToPath(path));
        return parsed.batch;
    }
    if (!parsed.batchOnly.empty()) {
        const std::string& name = parsed.batchOnly.front();
        return TUsageError{"option " + std::string(name.size() == 1 ? "-" : "--") + name + " goes with --batch"};
    }
    if (positional.size() < 2) return TUsageError{"LEFT and RIGHT are required"};
    if (positional.size() > 3) return TUsageError{"too many arguments"};
    TCombineRequest request;
    static_cast<TCommonOptions&>(request) = parsed.batch;
    request.left = TextToPath(positional[0]);
    request.right = TextToPath(positional[1]);
    request.output = positional.size() == 3 ? TextToPath(positional[2]) : MakeStereoName(request.left);
    return request;
}

}  // namespace twinlace::cli
