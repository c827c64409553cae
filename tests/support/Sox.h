#pragma once

#include <filesystem>
#include <string>

// sox, the outside reference: it makes inputs and its -M merge is the reference
// for interleaved data.
namespace twinlace::test {

// Runs a command line through the shell; gives its exit status.
int RunShell(const std::string& command);

// Quotes a path for the shell.
std::string ShellQuote(const std::filesystem::path& path);

// A plain PCM mono file of `seconds` of a tone at `frequency` Hz.
void SoxTone(const std::filesystem::path& path, int bitsPerSample, double frequency, double seconds,
             int sampleRate = 48000);

// sox -M of the two files into `output`, as plain PCM.
void SoxMerge(const std::filesystem::path& left, const std::filesystem::path& right, const std::filesystem::path& output);

// The bytes of the data chunk of the file at `path`.
std::string DataChunkBytes(const std::filesystem::path& path);

}  // namespace twinlace::test
