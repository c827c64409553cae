#pragma once

#include "FileState.h"
#include "FileSystem.h"
#include "HeldFolder.h"
#include "OutputFile.h"
#include "Replace.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>

namespace twinlace {

// A descriptor open for reading, closed with its owner.
class TReadDescriptor {
public:
    explicit TReadDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~TReadDescriptor();
    TReadDescriptor(const TReadDescriptor&) = delete;
    TReadDescriptor& operator=(const TReadDescriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// Reads and seeks of a std::istream, straight on an unbuffered file: the
// chunk walk keeps a buffer of its own. A seek only notes where the next read
// starts, and that read names its place, so that walking a file costs few
// calls to the system; its length is asked once. A read the
// system refuses throws TReadError inside the stream, which marks it bad.
class TFileStreamBuffer final : public std::streambuf {
public:
    explicit TFileStreamBuffer(int descriptor) : descriptor_(descriptor) {}

    // The file's length in bytes, asked of the system the first time; -1
    // when it cannot be told.
    std::int64_t Length();

protected:
    std::streamsize xsgetn(char* into, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode) override;

private:
    int descriptor_;
    std::int64_t position_ = 0;  // where the next read starts
    std::int64_t length_ = -2;   // not asked yet
};

// A file opened for reading: walked as a stream, or read front to back in
// large blocks. Every failure throws TWaveError naming the file.
class TInputFile {
public:
    explicit TInputFile(std::filesystem::path path);
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Its length in bytes, as the open file tells it.
    std::int64_t Length();
    // What it is now.
    TFileState State() const;
    // The file as a stream, from its start; Seek and ReadExactly move it too.
    std::istream& Stream() { return stream_; }
    void Seek(std::int64_t offset);
    // Hints that the `length` bytes from `offset` are read next, in order.
    void AdviseSequential(std::int64_t offset, std::int64_t length);
    // Fills `bytes` completely; a file that ends first is a failure.
    void ReadExactly(unsigned char* into, std::size_t bytes);

private:
    std::filesystem::path path_;
    TReadDescriptor file_;
    TFileStreamBuffer buffer_;
    std::istream stream_;
};

// Writes a file so that it appears only when complete. On Linux it is an
// anonymous file in the target's folder (O_TMPFILE) that gets its name in
// Commit(), so a process killed at any moment leaves nothing behind; where the
// system refuses that, a stand-in (a short hidden name in the folder, see
// Leftovers.h) holds it until Commit() and is removed when the object goes
// without committing. An existing
// target is untouched until Commit() replaces it whole, and only when allowed.
class TSaveFile final : public TOutputFile {
public:
    // `target` as the user gave it: every message names it so. A symbolic link
    // is followed to the file it names, which is made if missing.
    explicit TSaveFile(const std::filesystem::path& target);
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;
    ~TSaveFile() override;

    void Write(const unsigned char* bytes, std::size_t count) override;
    void WriteAt(std::int64_t offset, const unsigned char* bytes, std::size_t count) override;
    // Gives the file its name. With TReplace::Never a file at that name,
    // however recently made, is kept and TOutputTaken is thrown.
    void Commit(TReplace replace) override;
    bool StillNamed() const override;
    void Withdraw() override;

    // Whether the file is written without a name until Commit().
    bool IsAnonymous() const { return anonymous_; }

private:
    void OpenStandIn();
    void CommitAnonymous(TReplace replace);
    void CloseOrThrow();

    std::filesystem::path shown_;  // as the user gave it
    TPlace target_;                // where the file ends up, links followed
    std::optional<TPlace> standIn_;  // the stand-in's place, removed unless committed
    int descriptor_ = -1;
    TFileIdentity identity_;  // known from Commit() on
    bool anonymous_ = false;
    bool committed_ = false;
};

// A seam for tests: with true, every TSaveFile writes through a stand-in even
// where the system has anonymous files, so that path is tried everywhere.
void WriteThroughStandIns(bool only);

}  // namespace twinlace
