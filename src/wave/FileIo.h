#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace twinlace {

struct TFileCloser {
    void operator()(std::FILE* file) const noexcept;
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// A file read front to back in large blocks; every failure throws TWaveError
// naming the file.
class TInputFile {
public:
    explicit TInputFile(std::filesystem::path path);

    void Seek(std::int64_t offset);
    // Fills `bytes` completely; a file that ends first is a failure.
    void ReadExactly(unsigned char* into, std::size_t bytes);

private:
    std::filesystem::path path_;
    TFileHandle file_;
};

// Writes a file the way a careful editor saves: into a temporary file in the
// target's folder, renamed over the target only by Commit(). Until then the
// target is untouched, and an uncommitted temporary file is removed.
class TSaveFile {
public:
    explicit TSaveFile(const std::filesystem::path& target);
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;
    ~TSaveFile();

    void Write(const unsigned char* bytes, std::size_t count);
    void Commit();

private:
    std::filesystem::path target_;     // where the file ends up
    std::filesystem::path temporary_;  // where it is written meanwhile
    TFileHandle file_;
    bool committed_ = false;
};

}  // namespace twinlace
