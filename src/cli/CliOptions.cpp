#include "CliOptions.h"

#include "FileNames.h"

namespace twinlace::cli {

std::string UsageText() {
    return "Usage: twinlace-cli [options] LEFT RIGHT [OUTPUT]\n"
           "Interleave two mono PCM WAV files into one stereo WAV file, LEFT first.\n"
           "\n"
           "OUTPUT defaults to LEFT with up to two extensions replaced by \".stereo.wav\"\n"
           "(song.L.wav gives song.stereo.wav). The stereo file carries LEFT's metadata:\n"
           "its bext (timecode, origin, coding history), iXML (with a two-track list)\n"
           "and LIST INFO chunks.\n"
           "\n"
           "Options:\n"
           "  -f, --force    replace OUTPUT if it exists\n"
           "  -q, --quiet    print neither progress nor the summary\n"
           "      --no-metadata  write only the format and the samples\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Exit status: 0 written, 1 refused or failed, 2 bad usage, 128+N stopped by\n"
           "signal N (SIGINT, SIGTERM, SIGHUP), with nothing left behind.\n";
}

TCliRequest ParseArguments(const std::vector<std::string>& arguments) {
    TCombineRequest request;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            return THelpRequest{};
        } else if (argument == "--version") {
            return TVersionRequest{};
        } else if (argument == "-f" || argument == "--force") {
            request.force = true;
        } else if (argument == "-q" || argument == "--quiet") {
            request.quiet = true;
        } else if (argument == "--no-metadata") {
            request.metadata = false;
        } else {
            return TUsageError{"unknown option " + argument};
        }
    }
    if (paths.size() < 2) return TUsageError{"LEFT and RIGHT are required"};
    if (paths.size() > 3) return TUsageError{"too many arguments"};
    request.left = paths[0];
    request.right = paths[1];
    request.output = paths.size() == 3 ? std::filesystem::path(paths[2]) : MakeStereoName(request.left);
    return request;
}

}  // namespace twinlace::cli
