// The MD5 chunk: the system's MD5 (libcrypto, or BCrypt under wine), stored
// while writing, and checked against the samples again.
#include "BackgroundFeed.h"
#include "CombineJob.h"
#include "Md5Check.h"
#include "Messages.h"
#include "SplitJob.h"
#include "TempDir.h"
#include "WavBytes.h"
#include "WaveError.h"
#include "WaveInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

TMd5Digest Md5Of(std::string_view bytes) {
    TMd5 md5;
    md5.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return md5.Finish();
}

// RFC 1321's own test suite, and the same bytes given in pieces.
TEST(Md5, KnownAnswers) {
    EXPECT_EQ(HexDigits(Md5Of("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HexDigits(Md5Of("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HexDigits(Md5Of("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
              "57edf4a22be3c955ac49da2e2107b67a");
    TMd5 pieces;
    for (const char c : std::string_view("abc")) pieces.Add(reinterpret_cast<const unsigned char*>(&c), 1);
    EXPECT_EQ(HexDigits(pieces.Finish()), "900150983cd24fb0d6963f7d28e17f72");
}

// On its own thread: pieces of every size, the caller's buffer overwritten
// as soon as each is given, and the digest that of the bytes as they were.
// Too few bytes for a thread are hashed in place, to the same digest.
TEST(Md5, OnItsOwnThreadTheSameDigest) {
    std::string whole;
    for (std::size_t i = 0; whole.size() < 9 * 1024 * 1024 + 13; ++i) whole += static_cast<char>(i * 131 + (i >> 9));
    const TMd5Digest expected = Md5Of(whole);
    for (const std::uint64_t announced : {std::uint64_t{whole.size()}, std::uint64_t{1}}) {
        TMd5 md5;
        TBackgroundFeed feed(announced, [&](const unsigned char* bytes, std::size_t count) { md5.Add(bytes, count); });
        std::vector<unsigned char> buffer;
        for (std::size_t at = 0, piece = 0; at < whole.size(); ++piece) {
            const std::size_t count = std::min<std::size_t>({whole.size() - at, piece % 5 == 0 ? 0 : piece * 7919 % 700000});
            buffer.assign(whole.begin() + static_cast<std::ptrdiff_t>(at), whole.begin() + static_cast<std::ptrdiff_t>(at + count));
            feed.Add(buffer.data(), buffer.size());
            std::fill(buffer.begin(), buffer.end(), 0);
            at += count;
        }
        feed.Finish();
        EXPECT_EQ(HexDigits(md5.Finish()), HexDigits(expected)) << announced << " bytes announced";
    }
}

std::string DataOf(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    const TWaveInfo info = ReadWaveInfo(file);
    return bytes.substr(static_cast<std::size_t>(info.DataPosition), static_cast<std::size_t>(info.DataSize));
}

// A combine and a split with the chunk: each file's digest is that of its own
// data chunk, as the run reports it, and one flipped byte is caught.
TEST(StoredMd5, WrittenWithTheSamplesAndCheckedAgainstThem) {
    TTempDir dir;
    WriteBytes(dir / "a.L.wav", MonoPcm("L0L1L2"));
    WriteBytes(dir / "a.R.wav", MonoPcm("R0R1R2"));
    TCombineSettings settings;
    settings.storeMd5 = true;
    const TWritten combined = RunCombine(std::get<TCombinePlan>(PlanCombine({dir / "a.L.wav", dir / "a.R.wav"}, dir / "a.wav", settings)), TReplace::Never);
    ASSERT_TRUE(combined.md5);
    EXPECT_EQ(*combined.md5, Md5Of("L0R0L1R1L2R2"));
    EXPECT_EQ(combined.bytes, fs::file_size(dir / "a.wav"));
    const TMd5Check check = CheckStoredMd5(dir / "a.wav");
    EXPECT_EQ(check.verdict, TMd5Verdict::Matches);
    EXPECT_EQ(check.stored, *combined.md5);

    fs::create_directory(dir / "split");
    TSplitSettings split;
    split.outputFolder = dir / "split";
    split.storeMd5 = true;
    const auto written = RunSplit(std::get<TSplitPlan>(PlanSplit(dir / "a.wav", split)), TReplace::Never);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].md5, Md5Of("R0R1R2"));
    for (const char* name : {"a.L.wav", "a.R.wav"}) {
        EXPECT_EQ(CheckStoredMd5(dir / "split" / name).verdict, TMd5Verdict::Matches) << name;
        EXPECT_EQ(DataOf(dir / "split" / name), std::string(name)[2] == 'L' ? "L0L1L2" : "R0R1R2");
    }

    std::string bytes = ReadBytes(dir / "a.wav");
    bytes[bytes.size() - 1] ^= 1;
    WriteBytes(dir / "a.wav", bytes);
    const TMd5Check flipped = CheckStoredMd5(dir / "a.wav");
    EXPECT_EQ(flipped.verdict, TMd5Verdict::Differs);
    EXPECT_EQ(flipped.actual, Md5Of("L0R0L1R1L2R3"));
    EXPECT_EQ(flipped.actual, Md5Of(DataOf(dir / "a.wav")));
}

// A streaming writer's data size (0xFFFFFFFF, "to the end of the file") is
// taken as the probe takes it: the samples the file holds are hashed.
TEST(StoredMd5, StreamingDataSizeMeansToTheEnd) {
    TTempDir dir;
    const std::string samples = "L0R0L1R1";
    const std::string digest = [&] {
        const auto md5 = Md5Of(samples);
        return std::string(md5.begin(), md5.end());
    }();
    const std::string chunks = Chunk("fmt ", FmtBody(1, 2, 48000, 4, 16)) + Chunk("MD5 ", digest) + "data" + Le32(0xFFFFFFFF) + samples;
    WriteBytes(dir / "s.wav", "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks);
    const TMd5Check check = CheckStoredMd5(dir / "s.wav");
    EXPECT_EQ(check.verdict, TMd5Verdict::Matches) << check.damage;
}

TEST(StoredMd5, FilesItCannotVouchFor) {
    TTempDir dir;
    WriteBytes(dir / "plain.wav", MonoPcm("0011"));
    EXPECT_EQ(CheckStoredMd5(dir / "plain.wav").verdict, TMd5Verdict::Missing);

    WriteBytes(dir / "text.wav", "not a wave file at all");
    EXPECT_THROW(CheckStoredMd5(dir / "text.wav"), TWaveError);
}

// A file whose structure does not hold is damaged, whatever its samples hash
// to, and the check says how; a flipped byte in a header field is caught so.
TEST(StoredMd5, DamageIsNamedBeforeTheSamplesAreHashed) {
    TTempDir dir;
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 2, 16)), md5 = Chunk("MD5 ", "0123456789abcdef");
    std::string riffSize = RiffWave(fmt + md5 + Chunk("data", "0011"));
    riffSize[4] ^= 0x10;
    std::string fmtByte = RiffWave(fmt + md5 + Chunk("data", "0011"));
    fmtByte[32] ^= 0x01;  // nBlockAlign
    const std::pair<std::string, std::string> cases[] = {
        {RiffWave(fmt + md5 + Chunk("data", 100, "0011")), "ends 96 bytes before its data chunk does"},
        {RiffWave(fmt + Chunk("MD5 ", "0123") + Chunk("data", "0011")), "has an MD5 chunk of 4 bytes, not 16"},
        {RiffWave(fmt + md5 + Chunk("data", "00112")), "holds 1 byte past its last whole frame"},
        {RiffWave(fmt + fmt + md5 + Chunk("data", "0011")), "has two fmt chunks"},
        {riffSize, "'s header says it holds 88 bytes, but it holds 72"},
        {fmtByte, " has nBlockAlign 3, but its 1 channels of 16-bit samples take 2 bytes"},
        // Cut so short that no data chunk is left: damaged all the same, in the words a combine uses.
        {RiffWave(fmt + md5 + Chunk("data", "0011")).substr(0, 12 + 8 + 8), "ends 8 bytes before its fmt chunk does"},
    };
    for (const auto& [bytes, damage] : cases) {
        WriteBytes(dir / "damaged.wav", bytes);
        const TMd5Check check = CheckStoredMd5(dir / "damaged.wav");
        EXPECT_EQ(check.verdict, TMd5Verdict::Damaged) << damage;
        EXPECT_NE(check.damage.find(damage), std::string::npos) << check.damage;
        EXPECT_EQ(check.damage.rfind(messages::ShownPath(dir / "damaged.wav"), 0), 0u) << check.damage;
    }
}

}  // namespace
}  // namespace twinlace
