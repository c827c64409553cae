/*
 * Runs command-line audio tools through a pipe and hands back what they print, as raw samples or
 * short text. The wrappers quote the path with ShellQuote, build a command and pass it to
 * ShellOutput, which starts the shell, drains its output and throws on a nonzero exit status. Text
 * results are then trimmed or filtered so that a test can compare them with a plain string.
 */
#include "Outside.h"

#include "Sox.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace twinlace::test {

std::string ShellOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, got);
    // release() takes the pipe from the unique_ptr so that it is closed once, here, where the
    // status can be checked; the deleter serves only when something above throws.
    if (pclose(pipe.release()) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

std::string FfmpegSamples(const std::filesystem::path& path, const std::string& rawFormat) {
    return ShellOutput("ffmpeg -v error -i " + ShellQuote(path) + " -map 0:a:0 -c:a copy -f " + rawFormat + " -");
}

std::string SndfileComplaints(const std::filesystem::path& path) {
    // Printed for every odd data size, libsndfile's own padded files too.
    constexpr std::string_view OddDataNote = "'data' chunk should be an even number of bytes";
    // sndfile-info exits 0 even for a file it cannot open, and says so on stdout.
    std::istringstream report(ShellOutput("sndfile-info " + ShellQuote(path) + " 2>&1; true"));
    std::string complaints;
    for (std::string line; std::getline(report, line);)
        if ((line.rfind("*** ", 0) == 0 || line.find("Error") != std::string::npos) && line.find(OddDataNote) == std::string::npos)
            complaints += line + '\n';
    return complaints;
}

std::string FfprobeCodecAndChannels(const std::filesystem::path& path) {
    // The unquoted $(...) lets the shell join ffprobe's lines with single spaces: "pcm_s24le" and
    // "2" on separate lines become "pcm_s24le 2".
    std::string text = ShellOutput("echo $(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,channels "
                                   "-of default=nw=1:nk=1 " + ShellQuote(path) + ")");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string SoxChannelsBitsEncoding(const std::filesystem::path& path) {
    const std::string file = ShellQuote(path);
    std::string text = ShellOutput("echo $(sox --i -V1 -c " + file + ") $(sox --i -V1 -b " + file + ") $(sox --i -V1 -e " + file + ")");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string InterleaveForReference(const std::string& left, const std::string& right, std::size_t sampleBytes) {
    std::string stereo;
    stereo.reserve(left.size() + right.size());
    // Stops at the shorter channel and drops a partial sample: with 3-byte samples and channels of
    // 6 and 7 bytes, two pairs are copied. `sampleBytes` must not be zero, as it is the step.
    for (std::size_t at = 0; at + sampleBytes <= left.size() && at + sampleBytes <= right.size(); at += sampleBytes)
        stereo += left.substr(at, sampleBytes) + right.substr(at, sampleBytes);
    return stereo;
}

}  // namespace twinlace::test
