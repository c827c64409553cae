// Archive scale: the JSON Lines report read by a real JSON parser, stored
// MD5s checked against md5sum of sox's samples, and shards that together
// are the plan.
#include "CliFixture.h"
#include "Outside.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;
using nlohmann::json;

// Every line of a JSON report, each parsed on its own; the summary last.
std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NO_THROW(objects.push_back(json::parse(line))) << line;
    }
    EXPECT_FALSE(objects.empty());
    if (!objects.empty()) {
        EXPECT_TRUE(objects.back().value("summary", false)) << out;
    }
    return objects;
}

// md5sum of the samples as sox reads them from `file`, with its sox effects.
std::string SoxSamplesMd5(const fs::path& file, const std::string& effects = "") {
    return ShellOutput("sox " + ShellQuote(file) + " -t raw - " + effects + " | md5sum").substr(0, 32);
}

class ArchiveTest : public CliFixture {
protected:
    void Tone(const std::string& name, double frequency, int bits = 24, int rate = 48000) {
        fs::create_directories((dir / name).parent_path());
        SoxTone(dir / name, bits, frequency, 0.2, rate);
    }
};

// One object per pair, set, unpaired file, then the summary, with names
// carried exactly; --md5's digest is md5sum's of the samples, --verify
// agrees, and catches one flipped byte, naming the file.
TEST_F(ArchiveTest, JsonReportAndStoredMd5) {
    const std::string odd = "say \"hi\"\tTon ä\n";
    Tone(odd + ".L.wav", 300);
    Tone(odd + ".R.wav", 400);
    double frequency = 100;
    for (const char* marker : {"L", "R", "C", "LFE", "Ls", "Rs"}) Tone(std::string("mix.") + marker + ".wav", frequency += 50, 16);
    Tone("rate.L.wav", 200);
    Tone("rate.R.wav", 200, 24, 44100);
    Tone("lonely.L.wav", 500);
    Tone("old.L.wav", 600);
    Tone("old.R.wav", 700);
    WriteBytes(dir / "old.stereo.wav", "kept");

    const TRun run = Run({"--batch", "--json", "--md5", Path("")});
    EXPECT_EQ(run.exitCode, 1);  // the refused pair
    std::map<std::string, json> byStatus;
    for (const json& object : JsonLines(run.out)) byStatus[object.value("status", "summary")] = object;
    ASSERT_EQ(byStatus.size(), 5u) << run.out;  // combined (two), refused, skipped, unpaired, summary

    const json& summary = byStatus["summary"];
    EXPECT_EQ(summary["combined"], 2);
    EXPECT_EQ(summary["refused"], 1);
    EXPECT_EQ(summary["skipped"], 1);
    EXPECT_EQ(summary["unpaired"], 1);
    EXPECT_EQ(summary["exit"], 1);
    EXPECT_EQ(byStatus["unpaired"]["inputs"][0], Path("lonely.L.wav"));
    EXPECT_EQ(byStatus["refused"]["message"], "Right channel rate.R.wav is 44100 Hz, Left channel rate.L.wav 48000 Hz");
    EXPECT_EQ(byStatus["skipped"]["output"], Path("old.stereo.wav"));

    std::vector<json> combined;
    for (const json& object : JsonLines(run.out))
        if (object.value("status", "") == "combined") combined.push_back(object);
    ASSERT_EQ(combined.size(), 2u);
    const json& pair = combined[0]["layout"] == "stereo" ? combined[0] : combined[1];
    const json& set = combined[0]["layout"] == "stereo" ? combined[1] : combined[0];
    EXPECT_EQ(pair["inputs"], json({Path(odd + ".L.wav"), Path(odd + ".R.wav")}));
    EXPECT_EQ(pair["output"], Path(odd + ".stereo.wav"));
    EXPECT_EQ(pair["format"], "24-bit");
    EXPECT_EQ(pair["frames"], 9600);
    EXPECT_EQ(pair["bytes"], fs::file_size(dir / (odd + ".stereo.wav")));
    EXPECT_EQ(set["channels"], 6);
    EXPECT_EQ(set["rate"], 48000);
    for (const json* object : {&pair, &set}) {
        const fs::path output = (*object)["output"].get<std::string>();
        EXPECT_EQ((*object)["md5"], SoxSamplesMd5(output)) << output;
    }

    const TRun verified = Run({"--verify", "--json", Path(odd + ".stereo.wav"), Path("mix.5.1.wav")});
    EXPECT_EQ(verified.exitCode, 0);
    const auto checks = JsonLines(verified.out);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0]["status"], "verified");
    EXPECT_EQ(checks[0]["md5"], pair["md5"]);
    EXPECT_EQ(checks[2]["verified"], 2);

    std::string bytes = ReadBytes(dir / "mix.5.1.wav");
    bytes[bytes.size() - 100] ^= 0x01;
    WriteBytes(dir / "mix.5.1.wav", bytes);
    const TRun caught = Run({"--verify", Path(odd + ".stereo.wav"), Path("mix.5.1.wav"), Path("lonely.L.wav")});
    EXPECT_EQ(caught.exitCode, 1);
    EXPECT_NE(caught.out.find("mismatch: " + Path("mix.5.1.wav") + ": the samples' MD5 is " + SoxSamplesMd5(dir / "mix.5.1.wav") +
                              ", the MD5 chunk says " + set["md5"].get<std::string>() + "\n"),
              std::string::npos)
        << caught.out;
    EXPECT_NE(caught.out.find("failed: " + Path("lonely.L.wav") + " has no MD5 chunk\n"), std::string::npos);
    EXPECT_TRUE(caught.out.ends_with("1 verified, 1 mismatched, 0 damaged, 1 failed\n")) << caught.out;
}

// --verify over folders: every WAV file found, sub-folders too with -r; the
// channel files beside the outputs are named, not failed.
TEST_F(ArchiveTest, VerifyWalksFolders) {
    fs::create_directories(dir / "session" / "reel");
    for (const char* channel : {"L", "R"}) WriteBytes(dir / "session" / (std::string("take.") + channel + ".wav"), MonoPcm("L0L1"));
    for (const char* channel : {"L", "R", "C"})
        WriteBytes(dir / "session" / "reel" / (std::string("mix.") + channel + ".wav"), MonoPcm("C0C1"));
    ASSERT_EQ(Run({"-r", "--batch", "--md5", "-q", Path("session")}).exitCode, 0);
    WriteBytes(dir / "session" / "notes.txt", "not audio");

    const TRun shallow = Run({"--verify", Path("session")});
    EXPECT_EQ(shallow.exitCode, 0) << shallow.out;
    EXPECT_TRUE(shallow.out.ends_with("1 verified, 0 mismatched, 0 damaged, 0 failed, 2 without an MD5 chunk\n")) << shallow.out;
    EXPECT_NE(shallow.out.find("no MD5 chunk: " + Path("session/take.L.wav") + "\n"), std::string::npos) << shallow.out;

    const TRun deep = Run({"--verify", "-r", Path("session")});
    EXPECT_EQ(deep.exitCode, 0) << deep.out;
    EXPECT_NE(deep.out.find("verified: " + Path("session/reel/mix.3.0.wav") + ": "), std::string::npos) << deep.out;
    EXPECT_TRUE(deep.out.ends_with("2 verified, 0 mismatched, 0 damaged, 0 failed, 5 without an MD5 chunk\n")) << deep.out;
}

// A split reports each mono file's digest, that of sox's own channel.
TEST_F(ArchiveTest, SplitStoresEachFilesMd5) {
    Tone("a.L.wav", 300);
    Tone("a.R.wav", 500);
    SoxMerge(dir / "a.L.wav", dir / "a.R.wav", dir / "take.stereo.wav");
    const TRun run = Run({"--split", "--json", "--md5", "-o", Path("mono"), Path("take.stereo.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["status"], "split");
    const json& outputs = objects[0]["outputs"];
    ASSERT_EQ(outputs.size(), 2u);
    for (int channel = 0; channel < 2; ++channel) {
        const fs::path output = outputs[channel]["path"].get<std::string>();
        EXPECT_EQ(output, dir / "mono" / (channel == 0 ? "take.L.wav" : "take.R.wav"));
        EXPECT_EQ(outputs[channel]["md5"], SoxSamplesMd5(dir / "take.stereo.wav", "remix " + std::to_string(channel + 1)));
        EXPECT_EQ(outputs[channel]["bytes"], fs::file_size(output));
    }
    EXPECT_EQ(Run({"--verify", Path("mono/take.L.wav"), Path("mono/take.R.wav")}).exitCode, 0);
}

// The shards of a plan are disjoint and make the whole, whatever -j and the
// order the files are named in; a set is never divided; a shard with
// nothing to do says so and succeeds. Paths are relative, so that which
// shard each falls to is the same in every run.
TEST_F(ArchiveTest, ShardsAreDisjointAndMakeThePlan) {
    std::vector<std::string> files;
    for (int take = 1; take <= 30; ++take) {
        for (const char* marker : {"L", "R"}) {
            files.push_back("takes/take" + std::to_string(take) + "." + marker + ".wav");
            Tone(files.back(), 100 + take, 16);
        }
    }
    for (const char* marker : {"L", "R", "C", "LFE", "Ls", "Rs"}) Tone(std::string("takes/mix.") + marker + ".wav", 200, 16);
    Tone("takes/alone.R.wav", 300, 16);

    // What each run would do, by output (or unpaired input), with its inputs.
    const auto plan = [&](const std::vector<std::string>& arguments) {
        const TRun run = Run(arguments, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::map<std::string, json> planned;
        for (const json& object : JsonLines(run.out)) {
            if (object.contains("summary")) continue;
            const std::string key = object.contains("output") ? object["output"] : object["inputs"][0];
            planned[key] = object["inputs"];
        }
        return planned;
    };
    const auto whole = plan({"-n", "--json", "--batch", "takes"});
    ASSERT_EQ(whole.size(), 32u);  // 30 pairs, the set, the unpaired file

    for (const unsigned shards : {2u, 3u, 7u}) {
        std::map<std::string, json> joined;
        for (unsigned shard = 0; shard < shards; ++shard) {
            const std::string share = std::to_string(shard) + "/" + std::to_string(shards);
            const auto part = plan({"-n", "--json", "--shard", share, "--batch", "takes"});
            EXPECT_GE(part.size(), whole.size() / shards / 3) << share << ": the hash spreads names a digit apart";
            for (const auto& [key, inputs] : part) EXPECT_TRUE(joined.emplace(key, inputs).second) << key << " in two shards";
        }
        EXPECT_EQ(joined, whole) << shards << " shards";
    }

    std::vector<std::string> named{"-n", "--json", "-j", "4", "--shard", "1/3", "--batch"};
    for (auto file = files.rbegin(); file != files.rend(); ++file) named.push_back(*file);
    auto byName = plan(named);
    std::map<std::string, json> scanned = plan({"-n", "--json", "--shard", "1/3", "--batch", "takes"});
    std::erase_if(scanned, [](const auto& entry) { return !fs::path(entry.first).filename().string().starts_with("take"); });
    EXPECT_EQ(byName, scanned) << "the pairs of shard 1/3, found or named in reverse with -j 4";

    // One pair, two shards: one would combine it, the other has nothing to do.
    int idle = 0;
    for (const std::string share : {"0/2", "1/2"}) {
        const TRun run = Run({"-n", "--shard", share, "--batch", "takes/take1.L.wav", "takes/take1.R.wav"}, dir.Path());
        EXPECT_EQ(run.exitCode, 0);
        if (run.out == "shard " + share + ": nothing to do\n") ++idle;
        else EXPECT_TRUE(run.out.ends_with("shard " + share + ": 1 to combine, 0 refused, 0 failed, 0 skipped, 0 unpaired\n")) << run.out;
    }
    EXPECT_EQ(idle, 1);
}

// A split's shares go by each file's own path, which names all its outputs
// (relative, so the same in every run).
TEST_F(ArchiveTest, SplitShardsAreDisjointAndMakeThePlan) {
    for (int take = 1; take <= 12; ++take)
        WriteBytes(dir / ("take" + std::to_string(take) + ".stereo.wav"),
                   RiffWave(Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("data", "L0R0L1R1")));
    const auto inputs = [&](const std::string& share) {
        std::vector<std::string> arguments{"-n", "--json", "--split", "."};
        if (!share.empty()) arguments.insert(arguments.begin(), {"--shard", share});
        const TRun run = Run(arguments, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::multiset<std::string> found;
        for (const json& object : JsonLines(run.out))
            if (object.value("status", "") == "would split") found.insert(object["inputs"][0].get<std::string>());
        return found;
    };
    const auto whole = inputs("");
    ASSERT_EQ(whole.size(), 12u);
    std::multiset<std::string> joined = inputs("0/2");
    const auto other = inputs("1/2");
    EXPECT_FALSE(joined.empty() || other.empty());
    joined.insert(other.begin(), other.end());
    EXPECT_EQ(joined, whole);
}

}  // namespace
}  // namespace twinlace
