/*
 * Builds the English texts for refusals, warnings, damage and findings: fixed ones are string_view
 * constants, and those that carry values are inline functions returning a new std::string. The
 * code keeps no state and inspects no file; callers decide what is wrong and pass in the counts,
 * paths and names. ShownPath, Counted, KindList, MarkerList and TrackList hold wording that the
 * longer texts share. Some texts are whole sentences, while others are fragments that need a
 * file's name in front or stand after a colon as a reason. A closing " - aborting" is part of a
 * text until WithoutAborting takes it off.
 */
#pragma once

#include "PathEncoding.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every text the wave core hands to a user, in one place.
namespace twinlace::messages {

// The refusals of a pair come as one constant for each side, so the text can name the channel
// without being built at run time. Their ending must stay exactly " - aborting", since
// WithoutAborting compares it letter for letter.
inline constexpr std::string_view LeftNotWav = "Left channel is not a WAV file - aborting";
inline constexpr std::string_view RightNotWav = "Right channel is not a WAV file - aborting";
inline constexpr std::string_view LeftNotPcm = "Left channel not PCM data - aborting";
inline constexpr std::string_view RightNotPcm = "Right channel not PCM data - aborting";
inline constexpr std::string_view LeftNotMono = "Left channel not mono - aborting";
inline constexpr std::string_view RightNotMono = "Right channel not mono - aborting";
inline constexpr std::string_view LeftRateZero = "Left channel has a sample rate of 0 - aborting";
inline constexpr std::string_view RightRateZero = "Right channel has a sample rate of 0 - aborting";
inline constexpr std::string_view DifferentRates = "Left and Right channels have different sample rates - aborting";
inline constexpr std::string_view DifferentBlockAlign = "Left and Right have different nBlockAlign values - aborting";
inline constexpr std::string_view DifferentDataSizes = "Left and Right have different data chunk sizes - aborting";
inline constexpr std::string_view DifferentSampleFormats = "Left and Right have different sample formats - aborting";
inline constexpr std::string_view LeftUnsupportedSampleSize = "Left channel has an unsupported sample size - aborting";
inline constexpr std::string_view RightUnsupportedSampleSize = "Right channel has an unsupported sample size - aborting";
inline constexpr std::string_view LeftNoDataChunk = "Left channel has no data chunk - aborting";
inline constexpr std::string_view RightNoDataChunk = "Right channel has no data chunk - aborting";
// Only the upper limit comes from the caller; the lower limit of 1 is fixed in the wording.
inline std::string ChannelCount(std::size_t most) {
    return "Cannot combine fewer than 1 or more than " + std::to_string(most) + " files - aborting";
}
inline constexpr std::string_view OutputIsChannel = "Output file is the same as a channel file - aborting";

// A path as messages show it, as it was given (see PathToText).
inline std::string ShownPath(const std::filesystem::path& path) {
    return PathToText(path);
}

// "1 byte", "3 bytes": a count and its unit, plural but for one.
inline std::string Counted(std::uint64_t count, std::string_view unit) {
    // The plural only adds an "s", so `unit` must be a singular noun that forms its plural that
    // way. Zero takes the plural too: "0 bytes". The view is made a std::string first because the
    // two are not joined with + directly, which is why the same conversion recurs in the functions
    // below.
    return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

// `frames` at `rate` frames a second as a clock reads it, to the millisecond:
// "0:09.188", "1:02:03.500".
inline std::string ClockTime(std::int64_t frames, std::uint32_t rate) {
    // Whole seconds are converted apart from the remaining frames, so `frames` itself is never
    // multiplied by 1000, which could overflow for a huge count. Adding half the rate rounds the
    // rest to the nearest millisecond: 441024 frames at 48000 give 9 seconds and 9024 frames, thus
    // 9000 + 188. A rest of 47999 frames rounds to 1000 and carries into the next second, because
    // both parts are summed before being split into clock fields. A rate of 0 gives 0 instead of a
    // division by zero.
    const std::int64_t milliseconds = rate == 0 ? 0 : frames / rate * 1000 + ((frames % rate) * 1000 + rate / 2) / rate;
    // These are running totals, not clock fields; the % 60 and % 1000 below cut them down. For
    // 3723500 milliseconds they are 3723 seconds, 62 minutes and 1 hour, which print as
    // 1:02:03.500.
    const std::int64_t seconds = milliseconds / 1000, minutes = seconds / 60, hours = minutes / 60;
    char text[48];
    // Below one hour the minutes need no % 60 and are printed without a leading zero, so nine
    // seconds read "0:09" and not "0:00:09".
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(hours), static_cast<long long>(minutes % 60),
                      static_cast<long long>(seconds % 60), static_cast<long long>(milliseconds % 1000));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(minutes), static_cast<long long>(seconds % 60),
                      static_cast<long long>(milliseconds % 1000));
    return text;
}

// A channel whose frames are not as wide as its samples say: every reader
// takes the samples' width, so copying blocks would scramble the channel.
// `subject` is "Left channel <path>" in a pair, the path alone otherwise.
inline std::string BlockAlignDisagrees(std::string_view subject, unsigned blockAlign, int bits, unsigned expected) {
    // `expected` is worked out by the caller and only printed here. A mono channel of 24-bit
    // samples in blocks of 4 reads "has nBlockAlign 4, but its 24-bit samples take 3 bytes".
    return std::string(subject) + " has nBlockAlign " + std::to_string(blockAlign) + ", but its " + std::to_string(bits) +
           "-bit samples take " + std::to_string(expected) + " bytes - aborting";
}

// What keeps a file's structure from holding, said after its name.
namespace damage {
// `bytes` is what the file lacks, not what it holds. Like the other texts of this namespace it
// starts with a verb, so it reads as a sentence only once the file's name stands in front.
inline std::string EndsBefore(std::uint64_t bytes, std::string_view chunk) {
    return "ends " + std::to_string(bytes) + " bytes before its " + std::string(chunk) + " chunk does";
}
// Here `bytes` counts the part of the header that is present, the reverse of EndsBefore, which
// states the shortfall.
inline std::string EndsInHeader(std::uint64_t bytes) {
    return "ends " + Counted(bytes, "byte") + " into the header of a chunk";
}
// The question points at ds64 because in an RF64 file that chunk states the length of the data. If
// it states too little, the samples left over are taken for chunks and make none.
inline std::string NoChunkAfterData(std::uint64_t bytes) {
    return "has " + std::to_string(bytes) + " bytes after its data chunk that make no chunk (is its ds64 data size right?)";
}
inline constexpr std::string_view NoDs64 = "has no ds64 chunk";
inline std::string ShortChunk(std::string_view chunk, std::uint64_t bytes) {
    return "has a " + std::string(chunk) + " chunk of " + std::to_string(bytes) + " bytes, too short for its fields";
}
inline std::string TwoChunks(std::string_view chunk) {
    return "has two " + std::string(chunk) + " chunks";
}
// `bytes` is the remainder after the whole frames, not the size of the data: 20 bytes in frames of
// 6 leave 2.
inline std::string PartialFrame(std::uint64_t bytes) {
    return "holds " + Counted(bytes, "byte") + " past its last whole frame";
}
inline constexpr std::string_view NoSamples = "holds no samples";
}  // namespace damage

// `reason` is added after the colon unchanged, so it should be a phrase without a path or a
// capital letter. The create, read and write texts below are built the same way.
inline std::string CannotOpen(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot open file " + ShownPath(path) + ": " + std::string(reason);
}
// A bare phrase without a path, worded to stand after the colon of a text such as CannotOpen's;
// NotARegularFile is the whole sentence for a refused replacement.
inline constexpr std::string_view NotRegularFile = "not a regular file";
inline std::string CannotCreate(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot create file " + ShownPath(path) + ": " + std::string(reason);
}
inline std::string CannotRead(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot read file " + ShownPath(path) + ": " + std::string(reason);
}
inline std::string CannotWrite(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot write file " + ShownPath(path) + ": " + std::string(reason);
}
inline std::string NotAWaveFile(const std::filesystem::path& path) {
    return ShownPath(path) + " is not a WAV file";
}
// A refusal as one entry of a report says it, without " - aborting".
inline std::string WithoutAborting(std::string message) {
    constexpr std::string_view aborting = " - aborting";
    // The test makes sure the message is at least as long as the ending, so the subtraction cannot
    // wrap around. "Left channel not mono - aborting" has 32 characters and is cut to 21. The same
    // words further inside a message stay, and a message without the ending comes back unchanged.
    // The parameter is a copy, so the caller's string is not altered.
    if (message.ends_with(aborting)) message.resize(message.size() - aborting.size());
    return message;
}
inline std::string LengthDisagrees(const std::filesystem::path& path, std::optional<std::uint64_t> stated, std::uint64_t held) {
    // An empty `stated` means that no length was found to compare, so it gets its own sentence and
    // `held` is not used. This must come first, because the next line dereferences `stated`.
    if (!stated) return ShownPath(path) + " does not begin with the ds64 chunk that states its length";
    return ShownPath(path) + "'s header says it holds " + std::to_string(*stated) + " bytes, but it holds " + std::to_string(held);
}
// The 16 in the text is the size of an MD5 digest, the same as TMd5Digest's.
inline std::string Md5ChunkSize(const std::filesystem::path& path, std::uint64_t bytes) {
    return ShownPath(path) + " has an MD5 chunk of " + std::to_string(bytes) + " bytes, not 16";
}
inline std::string NotARegularFile(const std::filesystem::path& path) {
    return "Cannot replace " + ShownPath(path) + ": it is not a regular file";
}

// Metadata that does not travel into the combined file, and channels out of
// step. `subject` is "Left channel" in a pair, a file's name otherwise; `file`
// is "stereo" or "combined".
inline constexpr std::string_view TooLarge = "is larger than 1 MiB";
inline constexpr std::string_view PastEnd = "runs past the end of the file";
inline constexpr std::string_view Malformed = "is malformed";
// `why` is a phrase with its verb, such as TooLarge, PastEnd or Malformed: "Left channel's iXML
// chunk is larger than 1 MiB - not carried into the stereo file".
inline std::string MetadataNotCarried(std::string_view subject, std::string_view chunk, std::string_view why,
                                      std::string_view file = "stereo") {
    return std::string(subject) + "'s " + std::string(chunk) + " chunk " + std::string(why) + " - not carried into the " +
           std::string(file) + " file";
}
// "Left channel's cue chunk: 2 of 5 points past the last frame - left out of the stereo file"
inline std::string PartLeftOut(std::string_view subject, std::string_view chunk, std::size_t count, std::size_t of,
                               std::string_view what, std::string_view file = "stereo") {
    // `count` is the number left out and `of` the total, both std::size_t, so swapping them would
    // compile. `what` holds the noun and the reason together, as in "points past the last frame".
    return std::string(subject) + "'s " + std::string(chunk) + " chunk: " + std::to_string(count) + " of " + std::to_string(of) +
           " " + std::string(what) + " - left out of the " + std::string(file) + " file";
}
// "Left channel's cue chunk: 1 of 2 points gave two frames (position 0, data offset 24000) - each keeps
// its place in the data in the stereo file"
inline std::string CueFramesDisagree(std::string_view subject, std::size_t count, std::size_t of, std::uint32_t position,
                                     std::uint64_t frame, std::string_view file = "stereo") {
    // `count` may cover several points, but only one pair of disagreeing values is shown, as an
    // example for the reader. `frame` is what the data offset gave, set against the point's own
    // `position`.
    return std::string(subject) + "'s cue chunk: " + std::to_string(count) + " of " + std::to_string(of) +
           " points gave two frames (position " + std::to_string(position) + ", data offset " + std::to_string(frame) +
           ") - each keeps its place in the data in the " + std::string(file) + " file";
}
// The limit is spelled out in this text and in TooLarge, so a change of the limit has to reach
// both.
inline std::string IxmlTracksTooLarge(std::string_view subject, std::string_view file = "stereo") {
    return std::string(subject) + "'s iXML track makes the " + std::string(file) + " iXML larger than 1 MiB - not carried into the " +
           std::string(file) + " file";
}

// "a, b" from a list of chunk kinds.
inline std::string KindList(const std::vector<std::string>& kinds) {
    std::string text;
    // The comma goes in front of every kind but the first, told by the text still being empty, so
    // none trails at the end. An empty list gives an empty text.
    for (const auto& kind : kinds) text += (text.empty() ? "" : ", ") + kind;
    return text;
}
inline std::string ChunksNotCarried(std::string_view subject, const std::vector<std::string>& kinds,
                                    std::string_view file = "stereo") {
    // The list must hold at least one kind, or the sentence has nothing between "'s" and "chunks
    // are". One kind gives "cue chunk is", two give "cue, smpl chunks are".
    return std::string(subject) + "'s " + KindList(kinds) + (kinds.size() == 1 ? " chunk is" : " chunks are") +
           " not carried into the " + std::string(file) + " file";
}
// `kinds` are those the first file lacks and the other supplies; with "bext" and the default
// `file` it reads "Left channel has no bext - the stereo file takes the Right channel's".
inline std::string TakenFrom(std::string_view firstSubject, const std::vector<std::string>& kinds, std::string_view otherSubject,
                             std::string_view file = "stereo") {
    return std::string(firstSubject) + " has no " + KindList(kinds) + " - the " + std::string(file) + " file takes the " +
           std::string(otherSubject) + "'s";
}
inline std::string IxmlTrackNotKnown(std::string_view subject, std::size_t tracks) {
    return std::string(subject) + "'s iXML lists " + std::to_string(tracks) + " tracks - its track name is not carried";
}

// Channels whose timecodes differ: `kept` says whose the combined file keeps
// ("the left one"), empty when it keeps none.
inline std::string DifferentTimecodes(std::string_view first, std::string_view other, std::string_view firstTime,
                                      std::string_view otherTime, std::int64_t otherLaterBy, std::string_view kept,
                                      std::string_view file = "stereo") {
    // The sign is dropped in unsigned arithmetic, because negating the lowest std::int64_t would
    // overflow. For -48000 the cast wraps to 2^64 - 48000, and 0 minus that wraps back to 48000.
    const std::uint64_t samples = otherLaterBy < 0 ? 0 - static_cast<std::uint64_t>(otherLaterBy)
                                                   : static_cast<std::uint64_t>(otherLaterBy);
    // The direction is that of `other` measured from `first`: a negative value means the other
    // starts earlier. Zero would read "0 samples later", so the text suits only timecodes that
    // differ.
    const std::string offset = Counted(samples, "sample") + (otherLaterBy < 0 ? " earlier" : " later");
    // `kept` is a phrase and not a time: "the left one" gives "keeps the left one", and an empty
    // one turns the end into "has no timecode".
    const std::string keeps = kept.empty() ? "has no timecode" : "keeps " + std::string(kept);
    return std::string(first) + " and " + std::string(other) + " have different timecodes (" + std::string(first) + " " +
           std::string(firstTime) + ", " + std::string(other) + " " + std::string(otherTime) + ", " + std::string(other) +
           " is " + offset + ") - the " + std::string(file) + " file " + keeps;
}

// Markers as a message lists them: "L R C Rs".
inline std::string MarkerList(const std::vector<std::string>& markers) {
    std::string text;
    // The same joining as in KindList, but with a space alone, and in the caller's order without
    // sorting.
    for (const auto& marker : markers) text += (text.empty() ? "" : " ") + marker;
    return text;
}

// Why the files of one multichannel combine cannot be put in order.
inline std::string NoMarker(const std::filesystem::path& file) {
    return ShownPath(file) + " has no channel marker (.L .R .C .LFE .Ls .Rs ...)";
}
// Only the file name is shown here, without its folder, while NoMarker shows the path as given.
inline std::string OwnOutputGiven(const std::filesystem::path& file) {
    return ShownPath(file.filename()) + " is this set's output, not a channel - leave it out";
}
inline std::string MarkedTwice(const std::filesystem::path& first, const std::filesystem::path& second,
                               std::string_view marker) {
    return ShownPath(first) + " and " + ShownPath(second) + " are both marked " + std::string(marker) + " - aborting";
}
inline std::string NoLayoutForMarkers(const std::vector<std::string>& markers) {
    return "The channel markers " + MarkerList(markers) + " make no known layout";
}
inline std::string LayoutTakes(std::string_view layout, std::size_t channels, std::size_t given) {
    // The verb follows the number of files given: "1 file was given", "5 files were given". The
    // layout's own count is put with "channels" in every case.
    return "Layout " + std::string(layout) + " takes " + std::to_string(channels) + " channels, but " +
           std::to_string(given) + (given == 1 ? " file was" : " files were") + " given - aborting";
}

inline std::string TrackList(const std::vector<unsigned>& tracks) {
    std::string text;
    // Tracks print as plain decimal numbers, so a track written 01 in a file name shows as 1.
    for (const unsigned track : tracks) text += (text.empty() ? "" : " ") + std::to_string(track);
    return text;
}
inline std::string TrackTwice(const std::filesystem::path& first, const std::filesystem::path& second, unsigned track) {
    return ShownPath(first) + " and " + ShownPath(second) + " are both track " + std::to_string(track) + " - aborting";
}
inline std::string TracksMissing(const std::vector<unsigned>& tracks, const std::vector<unsigned>& missing) {
    // The ending of "track" follows the number of missing tracks, not of those present: tracks 1 2
    // 4 "leave out track 3", while 1 4 "leave out tracks 2 3".
    return "The tracks " + TrackList(tracks) + " leave out track" + (missing.size() == 1 ? " " : "s ") + TrackList(missing);
}

inline std::string PairIsStereo(std::string_view layout) {
    return "Two files make a stereo pair, not layout " + std::string(layout) + " - aborting";
}

// Why a batch leaves a file or a set alone.
inline constexpr std::string_view NoChannelMarker =
    "no channel marker (.L .R .C .LFE .Ls .Rs ..., or _L, -L, \" L\" ...) before .wav";
// These reasons speak of "it" and "its set" and leave out the file's name, so they need an entry
// that already names the file.
inline constexpr std::string_view NoRightPartner = "no right channel file beside it";
inline constexpr std::string_view NoLeftPartner = "no left channel file beside it";
inline constexpr std::string_view AmbiguousPartner = "more than one file for the same channel";
inline constexpr std::string_view ManyLeftPartners = "more than one left channel file beside it";
inline constexpr std::string_view ManyRightPartners = "more than one right channel file beside it";
// Says for one file of a batch what MarkedTwice says for a single combine. It gives the marker but
// no paths, and has no " - aborting" because it is a reason and not a refusal.
inline std::string SetMarkedTwice(std::string_view marker) {
    return "more than one file of its set is marked " + std::string(marker);
}
inline std::string SetWithoutLayout(const std::vector<std::string>& markers) {
    return "its set's markers " + MarkerList(markers) + " make no known layout";
}
inline std::string TakeTrackTwice(unsigned track) {
    return "more than one file of its take is track " + std::to_string(track);
}
// Words the gap from one file's point of view ("its take's tracks"), with the same choice of
// "track" or "tracks" as TracksMissing.
inline std::string TakeTracksMissing(const std::vector<unsigned>& tracks, const std::vector<unsigned>& missing) {
    return "its take's tracks " + TrackList(tracks) + " leave out track" + (missing.size() == 1 ? " " : "s ") +
           TrackList(missing);
}
// The adjacent literals join into one string with nothing between them, so the space before each
// closing quote is needed to keep the words apart.
inline constexpr std::string_view NotOneTake =
    "numbered as a recorder's tracks, but their iXML does not say they are one take (one FAMILY_UID, or one "
    "SCENE and TAKE with a TRACK_COUNT of the files)";
// Why a file is not split.
inline std::string IsMono(const std::filesystem::path& file) {
    return ShownPath(file) + " is mono";
}
inline std::string TooManyChannels(const std::filesystem::path& file, std::size_t channels, std::size_t most) {
    return ShownPath(file) + " has " + std::to_string(channels) + " channels, more than the " + std::to_string(most) +
           " a split takes - aborting";
}
// Unlike BlockAlignDisagrees this speaks of a frame of several channels: 2 channels of 24-bit
// samples take 6 bytes, so an nBlockAlign of 8 would be reported. `expected` is again the caller's
// figure.
inline std::string FrameDisagrees(const std::filesystem::path& file, unsigned blockAlign, unsigned channels, int bits,
                                  unsigned expected) {
    return ShownPath(file) + " has nBlockAlign " + std::to_string(blockAlign) + ", but its " + std::to_string(channels) +
           " channels of " + std::to_string(bits) + "-bit samples take " + std::to_string(expected) + " bytes - aborting";
}
inline std::string OutputIsInput(const std::filesystem::path& file) {
    return ShownPath(file) + " is itself one of the files its split would write - aborting";
}

inline std::string SameOutput(const std::filesystem::path& output) {
    return "Another pair would also write " + ShownPath(output) + " - aborting";
}
// What a combine under way shows, in the window's status and on a terminal.
inline std::string Processing(long long percent) {
    // The percentage is printed as it comes, without being held to 0 to 100. Its type is the one
    // ProgressPercent returns.
    return "processing [" + std::to_string(percent) + "%]...";
}

// This text and ChangedWhileRead promise that nothing was written, so they fit only where no
// output was left behind. OutputReplaced, which speaks of a set already being named, makes no such
// promise.
inline std::string OutputAppeared(const std::filesystem::path& output) {
    return ShownPath(output) + " appeared while combining - that file is kept and nothing was written";
}

inline std::string ChangedWhileRead(const std::filesystem::path& input) {
    return ShownPath(input) + " changed while it was read (is it still being copied?) - nothing was written";
}
// A file of a set was taken from its name by another program just after it was named.
inline std::string OutputReplaced(const std::filesystem::path& output) {
    return ShownPath(output) + " was replaced or removed by another program as the set was named - the set is not whole";
}

// A phrase in lower case, like NotRegularFile, so it can serve as the reason after a colon.
inline constexpr std::string_view FileEndedEarly = "the file ended early (was it changed while it was read?)";

// What the channel check finds; `channel` names a file's channel ("a.R.wav", "channel 3 (C) of mix.wav").
inline std::string ChannelOf(std::size_t index, std::string_view role, const std::filesystem::path& file) {
    // `index` counts from 0 and the text from 1: index 2 with role "C" in mix.wav gives "channel 3
    // (C) of mix.wav". An empty role drops the brackets together with the space before them. The
    // folder is left out, so files of the same name in two folders read alike.
    return "channel " + std::to_string(index + 1) + (role.empty() ? std::string() : " (" + std::string(role) + ")") + " of " +
           ShownPath(file.filename());
}
inline std::string SilentChannel(const std::string& channel) {
    return channel + " is digitally silent";
}
inline std::string Dbfs(double level) {
    char text[32];
    // One decimal is kept, so -60 shows as "-60.0 dBFS" and -72.34 as "-72.3 dBFS". The level must
    // already be in decibels; nothing is converted here.
    std::snprintf(text, sizeof text, "%.1f dBFS", level);
    return text;
}
// The sentence gives the threshold first, but the parameters take the peak first. Both are
// doubles, so the compiler will not notice a swap. A peak of -72.3 against a threshold of -60
// reads "never rises above -60.0 dBFS (its peak is -72.3 dBFS)".
inline std::string QuietChannel(const std::string& channel, double peak, double quiet) {
    return channel + " never rises above " + Dbfs(quiet) + " (its peak is " + Dbfs(peak) + ")";
}
inline std::string ClippedChannel(const std::string& channel, std::uint64_t runs, std::size_t runSamples, std::int64_t firstFrame,
                                  std::uint32_t sampleRate) {
    // The cast makes this a division of doubles, which keeps the fraction: frame 72000 at 48000
    // gives 1.5 and prints as "1.500 s". A rate of 0 gives 0 seconds, while the frame number in
    // the text stays right.
    const double seconds = sampleRate == 0 ? 0 : static_cast<double>(firstFrame) / sampleRate;
    char at[48];
    std::snprintf(at, sizeof at, "%.3f s", seconds);
    // `runs` is how many runs were found, while `runSamples` is the least length that counts as
    // one, hence "or more". The frame is printed as passed, without the 1 that ChannelOf adds to a
    // channel's index.
    return channel + " clips: " + Counted(runs, "run") + " of " + std::to_string(runSamples) +
           " or more samples at full scale, the first at " + at + " (frame " + std::to_string(firstFrame) + ")";
}
inline std::string NotFiniteSamples(const std::string& channel, std::uint64_t count) {
    // The verb follows the count as Counted's plural does: "1 sample that is", "3 samples that
    // are".
    return channel + " holds " + Counted(count, "sample") + " that " +
           (count == 1 ? "is" : "are") + " not a number or infinite";
}
inline std::string SameChannels(const std::string& first, const std::string& second) {
    return first + " and " + second + " are identical (dual mono)";
}
// The second channel becomes the subject, the reverse of the order in SameChannels. Both arguments
// are finished names such as ChannelOf makes, and are inserted unchanged.
inline std::string InvertedChannels(const std::string& first, const std::string& second) {
    return second + " is " + first + " inverted (opposite polarity)";
}

}  // namespace twinlace::messages
