#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// ffmpeg, ffprobe and sox as outside readers and writers of WAV files.
namespace twinlace::test {

// Runs a command line through the shell and gives what it printed on stdout;
// throws when it fails.
std::string ShellOutput(const std::string& command);

// The samples of the file's first audio stream as ffmpeg reads them, copied
// without conversion into the raw format `rawFormat` (s16le, s24le, f32le ...).
std::string FfmpegSamples(const std::filesystem::path& path, const std::string& rawFormat);

// ffprobe's codec_name and channels of the first stream, as "pcm_s24le 2".
std::string FfprobeCodecAndChannels(const std::filesystem::path& path);

// sox --i's channels, bits and encoding, as "2 24 Signed Integer PCM".
std::string SoxChannelsBitsEncoding(const std::filesystem::path& path);

// What libsndfile's sndfile-info finds wrong in the file's structure: its
// "***" lines and any error, one per line; empty for a sound file. Its note on
// an odd data size is left out: RIFF allows one, padded, as libsndfile writes.
std::string SndfileComplaints(const std::filesystem::path& path);

// The interleave of two channels of `sampleBytes`-byte samples, done plainly.
std::string InterleaveForReference(const std::string& left, const std::string& right, std::size_t sampleBytes);

}  // namespace twinlace::test
