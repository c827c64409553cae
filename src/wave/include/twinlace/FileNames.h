#pragma once

#include <filesystem>

// Naming rules shared by the window and the command line. They are pure
// functions of the path text, on the platform's own separators.
namespace twinlace {

// The text behind the last separator.
std::filesystem::path::string_type FileNamePart(const std::filesystem::path& path);

// From the last "." of the file-name part to the end, dot included; empty
// when the file-name part has no dot.
std::filesystem::path::string_type ExtractExtension(const std::filesystem::path& path);

// The default output name: up to two extensions give way to ".stereo.wav"
// (song.L.wav and song.wav give song.stereo.wav, in the same folder).
std::filesystem::path MakeStereoName(const std::filesystem::path& path);

// Whether the file-name part ends in `suffix`, case-sensitive (".L.wav").
bool HasChannelSuffix(const std::filesystem::path& path, const std::filesystem::path& suffix);

// Whether the file name's extension is ".wav" in any case (cameras write
// DSC_0001.WAV): the one rule for WAV names.
bool HasWavName(const std::filesystem::path& path);

}  // namespace twinlace
