// Loudness and the channel check on real files made by sox, read back by
// ffmpeg's ebur128 filter and from the bext chunk's bytes.
#include "CliFixture.h"
#include "Outside.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>

namespace twinlace::test {
namespace {

struct TFigures {
    double integrated, range, truePeak;
};

// ffmpeg's summary, to the tenth it prints.
TFigures FfmpegLoudness(const std::filesystem::path& file) {
    const std::string summary = ShellOutput("ffmpeg -nostats -hide_banner -i " + ShellQuote(file) +
                                            " -filter_complex ebur128=peak=true -f null - 2>&1 | grep -E '^ +(I|LRA|Peak):' | tail -3");
    std::smatch match;
    const std::regex figures(R"(I:\s+(\S+) LUFS\s+LRA:\s+(\S+) LU\s+Peak:\s+(\S+) dBFS)");
    EXPECT_TRUE(std::regex_search(summary, match, figures)) << summary;
    return {std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
}

// The bext chunk's version and its five loudness fields, from the file's bytes.
std::pair<int, std::vector<int>> BextLoudness(const std::string& bytes) {
    const std::size_t at = bytes.find("bext");
    if (at == std::string::npos) return {-1, {}};
    const auto field = [&](std::size_t offset) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at + 8 + offset]) |
                                         static_cast<unsigned char>(bytes[at + 9 + offset]) << 8);
    };
    std::vector<int> fields;
    for (std::size_t k = 0; k < 5; ++k) fields.push_back(field(412 + 2 * k));
    return {field(346), fields};
}

int Hundredths(const nlohmann::json& figure) {
    return static_cast<int>(std::lround(figure.get<double>() * 100));
}

class MeasureTest : public CliFixture {};

// A programme combined with --loudness: the figures ffmpeg measures, in the
// output line, in a bext version 2 made for them, and again from --check
// (which reads a file of this size in two halves at once).
TEST_F(MeasureTest, LoudnessAgreesWithFfmpegAndIsStoredInBext) {
    ASSERT_EQ(RunShell("sox -R -n -r 48000 -b 24 -t wavpcm " + ShellQuote(dir / "p.L.wav") + " synth 30 pinknoise tremolo 0.7 60 gain -6"), 0);
    ASSERT_EQ(RunShell("sox -R -n -r 48000 -b 24 -t wavpcm " + ShellQuote(dir / "p.R.wav") + " synth 30 brownnoise tremolo 0.3 40 gain -4"), 0);
    const TRun combined = Run({"--loudness", "p.L.wav", "p.R.wav", "p.wav"}, dir.Path());
    ASSERT_EQ(combined.exitCode, 0) << combined.err;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(combined.out, line, std::regex(R"(Loudness: (\S+) LUFS, range (\S+) LU, true peak (\S+) dBTP)")))
        << combined.out;
    const TRun checked = Run({"--check", "--json", "p.wav"}, dir.Path());
    const auto entry = nlohmann::json::parse(checked.out.substr(0, checked.out.find('\n')));
    const auto& loudness = entry["loudness"];
    EXPECT_NEAR(loudness["integrated"].template get<double>(), std::stod(line[1]), 0.051);  // the line to the tenth
    EXPECT_NEAR(loudness["truePeak"].template get<double>(), std::stod(line[3]), 0.051);
    // ffmpeg prints tenths (0.05) and oversamples the true peak its own way.
    const TFigures outside = FfmpegLoudness(dir / "p.wav");
    EXPECT_NEAR(loudness["integrated"].template get<double>(), outside.integrated, 0.15);
    EXPECT_NEAR(loudness["truePeak"].template get<double>(), outside.truePeak, 0.25);

    const auto [version, fields] = BextLoudness(ReadBytes(dir / "p.wav"));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(fields, (std::vector<int>{Hundredths(loudness["integrated"]), Hundredths(loudness["range"]), Hundredths(loudness["truePeak"]),
                                        Hundredths(loudness["momentaryMax"]), Hundredths(loudness["shortTermMax"])}));
    EXPECT_NE(ReadBytes(dir / "p.wav").find("bext made to hold the loudness measured (EBU R128)"), std::string::npos);
    EXPECT_EQ(SndfileComplaints(dir / "p.wav"), "");

    // Split again, each mono file measured as mono, as ffmpeg measures it.
    std::filesystem::create_directory(dir / "back");
    ASSERT_EQ(Run({"--loudness", "--split", "-o", "back", "p.wav"}, dir.Path()).exitCode, 0);
    for (const char* name : {"p.L.wav", "p.R.wav"}) {
        const std::string report = Run({"--check", "--json", (dir / "back" / name).string()}).out;
        const auto mono = nlohmann::json::parse(report.substr(0, report.find('\n')));
        const TFigures reference = FfmpegLoudness(dir / "back" / name);
        EXPECT_NEAR(mono["loudness"]["integrated"].template get<double>(), reference.integrated, 0.15) << name;
        EXPECT_EQ(BextLoudness(ReadBytes(dir / "back" / name)).second.front(), Hundredths(mono["loudness"]["integrated"])) << name;
    }
}

// EBU Tech 3342's first case in the files sox makes: 20 s of a 1 kHz tone at
// -20 dBFS, then 20 s at -30: a range of 10 LU, as ffmpeg finds it.
TEST_F(MeasureTest, LoudnessRangeOfTheEbuCase) {
    ASSERT_EQ(RunShell("cd " + ShellQuote(dir.Path()) + " && sox -n -r 48000 -b 24 -c 2 a.wav synth 20 sine 1000 gain -20 && "
                       "sox -n -r 48000 -b 24 -c 2 b.wav synth 20 sine 1000 gain -30 && sox a.wav b.wav case.wav"), 0);
    const std::string report = Run({"--check", "--json", "case.wav"}, dir.Path()).out;
    const auto entry = nlohmann::json::parse(report.substr(0, report.find('\n')));
    EXPECT_NEAR(entry["loudness"]["range"].template get<double>(), 10, 1);
    EXPECT_NEAR(entry["loudness"]["range"].template get<double>(), FfmpegLoudness(dir / "case.wav").range, 0.15);
}

// Faults planted with sox are found and named; a clean file passes; a
// combine warns of them and still writes.
TEST_F(MeasureTest, CheckFindsPlantedFaultsAndPassesCleanFiles) {
    std::filesystem::create_directories(dir / "archive" / "faulty");
    const std::string noise = " synth 5 pinknoise gain -10";
    const auto sox = [&](const std::string& arguments) { ASSERT_EQ(RunShell("cd " + ShellQuote(dir / "archive") + " && sox -D -R -n " + arguments), 0); };
    sox("-r 48000 -b 24 -c 2 clean.wav synth 5 pinknoise pinknoise gain -10");
    sox("-r 48000 -b 16 -c 2 faulty/silent.wav" + noise + " remix 1 0");
    sox("-r 48000 -b 16 -c 2 faulty/dual.wav" + noise + " remix 1 1");
    sox("-r 48000 -b 24 -c 2 faulty/inverted.wav" + noise + " remix 1 1i");
    sox("-r 44100 -b 16 -c 1 faulty/clipped.wav synth 5 sine 100 gain 10");
    sox("-r 48000 -b 16 -c 1 faulty/quiet.wav synth 5 sine 100 gain -70");
    // Three samples that are not numbers in a float file: named, and measured as silence (the tone
    // alone measures -21.8 LUFS too).
    ASSERT_EQ(RunShell("cd " + ShellQuote(dir / "archive") + " && ffmpeg -v error -f lavfi -i sine=f=440:d=2 -af "
                       "\"aeval='if(between(n,1000,1002),0/0,val(0))'\" -c:a pcm_f32le faulty/nan.wav"), 0);

    const TRun run = Run({"--check", "-r", "-j", "2", "archive"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    for (const std::string expected : {"warning: archive/faulty/silent.wav: channel 2 (R) of silent.wav is digitally silent",
                                       "warning: archive/faulty/dual.wav: channel 1 (L) of dual.wav and channel 2 (R) of dual.wav are identical (dual mono)",
                                       "warning: archive/faulty/inverted.wav: channel 2 (R) of inverted.wav is channel 1 (L) of inverted.wav inverted (opposite polarity)",
                                       "warning: archive/faulty/clipped.wav: channel 1 of clipped.wav clips:",
                                       "warning: archive/faulty/quiet.wav: channel 1 of quiet.wav never rises above -60.0 dBFS",
                                       "warning: archive/faulty/nan.wav: channel 1 of nan.wav holds 3 samples that are not a number or infinite",
                                       "faulty: archive/faulty/nan.wav: -21.8 LUFS,",
                                       "checked: archive/clean.wav: ", "1 checked, 6 with faults, 0 refused, 0 failed, 0 skipped"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 14) << run.out;  // a line a file, one a fault, the summary

    const TRun clean = Run({"--check", "--json", "archive/clean.wav"}, dir.Path());
    EXPECT_EQ(clean.exitCode, 0) << clean.out;
    EXPECT_EQ(nlohmann::json::parse(clean.out.substr(0, clean.out.find('\n')))["status"], "checked");
    EXPECT_EQ(Run({"--check", "-o", "out", "archive"}, dir.Path()).exitCode, 2);

    // A combine names the silent file, writes and succeeds.
    ASSERT_EQ(RunShell("cd " + ShellQuote(dir.Path()) + " && sox -D -R -n -r 48000 -b 16 s.L.wav synth 5 pinknoise gain -10 && sox -D -n -r 48000 -b 16 s.R.wav synth 5 sine 1 gain -200"), 0);
    const TRun combined = Run({"s.L.wav", "s.R.wav"}, dir.Path());
    EXPECT_EQ(combined.exitCode, 0);
    EXPECT_EQ(combined.err, "s.R.wav is digitally silent\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "s.stereo.wav"));
}

}  // namespace
}  // namespace twinlace::test
