/*
 * Builds sox command lines from quoted paths and runs them through one helper that throws on a
 * nonzero status, so a test never goes on with an input sox failed to make.
 */
#include "Sox.h"

#include "TempDir.h"

#include <twinlace/WaveInfo.h>

#include <cstdlib>
#include <stdexcept>

namespace twinlace::test {

int RunShell(const std::string& command) {
    return std::system(command.c_str());
}

std::string ShellQuote(const std::filesystem::path& path) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

static void RunSox(const std::string& arguments) {
    // -D: no dither, so the same command always gives the same samples.
    if (RunShell("sox -D -V1 " + arguments) != 0) throw std::runtime_error("sox failed: " + arguments);
}

void SoxTone(const std::filesystem::path& path, int bitsPerSample, double frequency, double seconds, int sampleRate) {
    RunSox("-n -r " + std::to_string(sampleRate) + " -b " + std::to_string(bitsPerSample) + " -c 1 -t wavpcm " +
           ShellQuote(path) + " synth " + std::to_string(seconds) + " sine " + std::to_string(frequency));
}

void SoxMerge(const std::filesystem::path& left, const std::filesystem::path& right, const std::filesystem::path& output) {
    RunSox("-M " + ShellQuote(left) + " " + ShellQuote(right) + " -t wavpcm " + ShellQuote(output));
}

std::string DataChunkBytes(const std::filesystem::path& path) {
    const TWaveInfo info = ReadWaveInfo(path);
    if (info.DataPosition < 0) throw std::runtime_error("no data chunk in " + path.string());
    // substr cuts the result at the end of the file, so a chunk that claims more bytes than are
    // there gives only those present.
    return ReadBytes(path).substr(static_cast<std::size_t>(info.DataPosition), static_cast<std::size_t>(info.DataSize));
}

}  // namespace twinlace::test
