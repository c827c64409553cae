#include "FileIo.h"

#include "FileSystem.h"
#include "HeldFolder.h"
#include "Leftovers.h"
#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace twinlace {
namespace fs = std::filesystem;
namespace {

constexpr int MostLinkHops = 40;  // as the system allows before ELOOP

std::atomic<bool> standInsOnly = false;

std::string LastError() {
    return std::strerror(errno);
}

// Beside the target, so that the final rename stays on one file system.
TPlace StandInPlace(const TPlace& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return Beside(target, StandInName(static_cast<std::uint32_t>(random())));
}

// A stand-in's place beside `target` that `take` could make a file at;
// `take` fails with EEXIST when the name is taken already. Nothing when no
// try worked, with errno telling why.
template <typename TTake>
std::optional<TPlace> TakeStandInName(const TPlace& target, TTake take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        TPlace candidate = StandInPlace(target);
        if (take(candidate)) return candidate;
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

// The file that writing `start` (shown as `shown`) writes: symbolic links
// followed to their end, a dangling one included, so the file it names is
// made; with what is there now (nothing, or no link).
struct TFollowed {
    TPlace place;
    fs::file_status status;
};
TFollowed FollowLinks(const TPlace& start, const fs::path& shown) {
    TPlace place = start;
    for (int hop = 0; hop <= MostLinkHops; ++hop) {
        std::error_code error;
        const auto status = platform::Status(place, false, error);
        // A missing file (or folder) is made, or refused, when it is opened.
        if (status.type() == fs::file_type::not_found) return {place, status};
        if (error) throw TWaveError(messages::CannotCreate(shown, error.message()));
        if (!fs::is_symlink(status)) return {place, status};
        const fs::path to = platform::ReadLink(place, error);
        if (error) throw TWaveError(messages::CannotCreate(shown, error.message()));
        place = Beside(place, to);
    }
    throw TWaveError(messages::CannotCreate(shown, std::strerror(ELOOP)));
}

}  // namespace

void WriteThroughStandIns(bool only) {
    standInsOnly = only;
}

TReadDescriptor::~TReadDescriptor() {
    platform::CloseFile(descriptor_);
}

std::int64_t TFileStreamBuffer::Length() {
    if (length_ == -2) {
        const std::int64_t length = platform::Length(descriptor_);
        if (length < 0) return -1;  // asked again next time
        length_ = length;
    }
    return length_;
}

std::streamsize TFileStreamBuffer::xsgetn(char* into, std::streamsize count) {
    const long long got = platform::ReadAt(descriptor_, position_, reinterpret_cast<unsigned char*>(into), static_cast<std::size_t>(count));
    if (got < 0) throw TReadError(LastError());
    position_ += got;
    return static_cast<std::streamsize>(got);
}

TFileStreamBuffer::pos_type TFileStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) {
    std::int64_t base = position_;
    if (from == std::ios_base::beg) base = 0;
    if (from == std::ios_base::end) base = Length();
    if (base < 0) return pos_type(off_type(-1));
    const std::int64_t target = base + static_cast<std::int64_t>(offset);
    if (target < 0) return pos_type(off_type(-1));
    position_ = target;
    return pos_type(off_type(target));
}

TFileStreamBuffer::pos_type TFileStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

namespace {

int OpenOrThrow(const fs::path& path) {
    const int descriptor = platform::OpenForReading(PlaceOf(path));
    if (descriptor < 0) throw TWaveError(messages::CannotOpen(path, LastError()));
    return descriptor;
}

}  // namespace

TInputFile::TInputFile(fs::path path)
    : path_(std::move(path)), file_(OpenOrThrow(path_)), buffer_(file_.Get()), stream_(&buffer_) {}

std::int64_t TInputFile::Length() {
    const std::int64_t length = buffer_.Length();
    if (length < 0) throw TWaveError(messages::CannotRead(path_, LastError()));
    return length;
}

TFileState TInputFile::State() const {
    TFileState state;
    if (!platform::StateOf(file_.Get(), state)) throw TWaveError(messages::CannotRead(path_, LastError()));
    return state;
}

void TInputFile::Seek(std::int64_t offset) {
    stream_.clear();
    if (!stream_.seekg(offset)) throw TWaveError(messages::CannotRead(path_, LastError()));
}

void TInputFile::AdviseSequential(std::int64_t offset, std::int64_t length) {
    platform::AdviseSequential(file_.Get(), offset, length);
}

void TInputFile::ReadExactly(unsigned char* into, std::size_t bytes) {
    stream_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(bytes));
    if (static_cast<std::size_t>(stream_.gcount()) == bytes) return;
    if (stream_.bad()) throw TWaveError(messages::CannotRead(path_, LastError()));
    throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
}

TSaveFile::TSaveFile(const fs::path& target) : shown_(target) {
    const TFollowed followed = FollowLinks(PlaceOf(target), target);
    target_ = followed.place;
    if (fs::exists(followed.status) && !fs::is_regular_file(followed.status)) throw TWaveError(messages::NotARegularFile(shown_));
    if (!standInsOnly) {
        descriptor_ = platform::OpenAnonymous(FolderOf(target_));
        anonymous_ = descriptor_ >= 0;
        if (anonymous_) return;
        // Older kernels, some file systems (FAT, network ones) and other
        // systems have no anonymous files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw TWaveError(messages::CannotCreate(shown_, LastError()));
    }
    OpenStandIn();
}

void TSaveFile::OpenStandIn() {
    const auto name = TakeStandInName(target_, [this](const TPlace& candidate) {
        descriptor_ = platform::OpenNewFile(candidate);
        return descriptor_ >= 0;
    });
    if (!name) throw TWaveError(messages::CannotCreate(shown_, LastError()));
    standIn_ = *name;
}

TSaveFile::~TSaveFile() {
    if (descriptor_ >= 0) platform::CloseFile(descriptor_);
    if (!committed_ && standIn_) platform::Remove(*standIn_);
}

namespace {

// Writes all `count` bytes through `writeSome(bytes, count, done)`, which
// writes some of them and tells how many (-1 on failure), again after a signal.
template <typename TWriteSome>
void WriteAll(const fs::path& shown, const unsigned char* bytes, std::size_t count, TWriteSome writeSome) {
    for (std::size_t done = 0; done < count;) {
        const auto written = writeSome(bytes + done, count - done, done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw TWaveError(messages::CannotWrite(shown, LastError()));
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

void TSaveFile::Write(const unsigned char* bytes, std::size_t count) {
    WriteAll(shown_, bytes, count,
             [this](const unsigned char* from, std::size_t some, std::size_t) { return platform::WriteSome(descriptor_, from, some); });
}

void TSaveFile::WriteAt(std::int64_t offset, const unsigned char* bytes, std::size_t count) {
    WriteAll(shown_, bytes, count, [&](const unsigned char* from, std::size_t some, std::size_t done) {
        return platform::WriteSomeAt(descriptor_, offset + static_cast<std::int64_t>(done), from, some);
    });
}

void TSaveFile::CloseOrThrow() {
    const int descriptor = std::exchange(descriptor_, -1);
    if (platform::CloseFile(descriptor) != 0) throw TWaveError(messages::CannotWrite(shown_, LastError()));
}

void TSaveFile::Commit(TReplace replace) {
    if (!platform::IdentityOfFile(descriptor_, identity_)) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    std::error_code ignored;
    if (const auto existing = replace == TReplace::Allowed ? platform::Status(target_, true, ignored) : fs::file_status();
        fs::is_regular_file(existing)) {
        platform::KeepPermissions(descriptor_, existing.permissions());
        // Made durable before the rename only when an older file would be lost in
        // a crash; a new file can always be made again from its channel files.
        if (platform::SyncFile(descriptor_) != 0) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    }
    if (anonymous_) return CommitAnonymous(replace);
    CloseOrThrow();
    const auto failure = replace == TReplace::Allowed ? platform::RenameOver(*standIn_, target_)
                                                      : platform::RenameNoReplace(*standIn_, target_);
    if (failure == std::errc::file_exists) throw TOutputTaken(messages::OutputAppeared(shown_));
    if (failure) throw TWaveError(messages::CannotWrite(shown_, failure.message()));
    committed_ = true;
}

void TSaveFile::CommitAnonymous(TReplace replace) {
    // A link never replaces: it fails when another program made the name meanwhile.
    if (platform::LinkAnonymous(descriptor_, target_)) {
        try {
            CloseOrThrow();
        } catch (...) {
            platform::RemoveIfNames(target_, identity_);
            throw;
        }
        committed_ = true;
        return;
    }
    if (errno != EEXIST) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    if (replace == TReplace::Never) throw TOutputTaken(messages::OutputAppeared(shown_));
    // A stand-in can replace it, by rename.
    const auto name = TakeStandInName(target_,
                                    [this](const TPlace& candidate) { return platform::LinkAnonymous(descriptor_, candidate); });
    if (!name) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    standIn_ = *name;
    CloseOrThrow();
    if (const auto failure = platform::RenameOver(*standIn_, target_)) throw TWaveError(messages::CannotWrite(shown_, failure.message()));
    committed_ = true;
}

bool TSaveFile::StillNamed() const {
    return committed_ && platform::Names(target_, identity_);
}

void TSaveFile::Withdraw() {
    if (committed_) platform::RemoveIfNames(target_, identity_);
}

}  // namespace twinlace
