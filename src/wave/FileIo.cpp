#include "FileIo.h"

#include "Messages.h"
#include "WaveError.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace twinlace {
namespace fs = std::filesystem;
namespace {

// Modes in the platform's own path character type, so any file name works.
constexpr fs::path::value_type ReadBinary[] = {'r', 'b', '\0'};
constexpr fs::path::value_type CreateNewBinary[] = {'w', 'b', 'x', '\0'};

std::FILE* OpenStdFile(const fs::path& path, const fs::path::value_type* mode) {
#ifdef _WIN32
    return _wfopen(path.c_str(), mode);
#else
    return std::fopen(path.c_str(), mode);
#endif
}

int SeekStdFile(std::FILE* file, std::int64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

int SyncStdFile(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file));
#else
    return fsync(fileno(file));
#endif
}

std::string LastError() {
    return std::strerror(errno);
}

fs::path TemporaryNameBeside(const fs::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Hidden, beside the target so that the final rename stays on one file system.
    fs::path name(".");
    name += target.filename();
    name += ".";
    name += std::to_string(random() & 0xFFFFFFFFFFu);
    name += ".part";
    return target.parent_path() / name;
}

}  // namespace

void TFileCloser::operator()(std::FILE* file) const noexcept {
    std::fclose(file);
}

TInputFile::TInputFile(fs::path path) : path_(std::move(path)) {
    file_.reset(OpenStdFile(path_, ReadBinary));
    if (!file_) throw TWaveError(messages::CannotOpen(path_));
    // Our blocks are large; stdio's own buffer would only add a copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

void TInputFile::Seek(std::int64_t offset) {
    if (SeekStdFile(file_.get(), offset) != 0) throw TWaveError(messages::CannotRead(path_, LastError()));
}

void TInputFile::ReadExactly(unsigned char* into, std::size_t bytes) {
    const std::size_t got = std::fread(into, 1, bytes, file_.get());
    if (got == bytes) return;
    if (std::ferror(file_.get())) throw TWaveError(messages::CannotRead(path_, LastError()));
    throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
}

TSaveFile::TSaveFile(const fs::path& target) : target_(target) {
    // Writing through a symbolic link replaces the file it points to, not the link.
    std::error_code ignored;
    if (fs::is_symlink(target_, ignored)) target_ = fs::weakly_canonical(target_, ignored);
    const auto existing = fs::status(target_, ignored);
    if (fs::exists(existing) && !fs::is_regular_file(existing))
        throw TWaveError(messages::NotARegularFile(target));

    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = TemporaryNameBeside(target_);
        file_.reset(OpenStdFile(temporary_, CreateNewBinary));
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) throw TWaveError(messages::CannotCreate(target, LastError()));
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

TSaveFile::~TSaveFile() {
    if (committed_) return;
    file_.reset();
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

void TSaveFile::Write(const unsigned char* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_.get()) != count)
        throw TWaveError(messages::CannotWrite(target_, LastError()));
}

void TSaveFile::Commit() {
    std::error_code error;
    const auto existing = fs::status(target_, error);
    const bool replacing = fs::is_regular_file(existing);
    // Made durable before the rename only when an older file would be lost in
    // a crash; a new file can always be made again from its channel files.
    if (std::fflush(file_.get()) != 0 || (replacing && SyncStdFile(file_.get()) != 0))
        throw TWaveError(messages::CannotWrite(target_, LastError()));
    if (std::fclose(file_.release()) != 0) throw TWaveError(messages::CannotWrite(target_, LastError()));

    if (replacing) fs::permissions(temporary_, existing.permissions(), error);
    fs::rename(temporary_, target_, error);
    if (error) throw TWaveError(messages::CannotWrite(target_, error.message()));
    committed_ = true;
}

}  // namespace twinlace
