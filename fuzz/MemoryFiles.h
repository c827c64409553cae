#pragma once

// What the fuzz targets share: files in memory that the core opens by their
// paths, and outputs written to memory, so no input touches the disk.
#include <twinlace/OutputFile.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file in memory that the core opens by its path, /proc/self/fd/N, as any
// other: the inputs, and an output checked again. One of each is kept for
// every run, so an input costs no file system work.
class TMemoryFile {
public:
    TMemoryFile() : descriptor_(::memfd_create("twinlace-fuzz", MFD_CLOEXEC)) {
        if (descriptor_ < 0) std::abort();
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    ~TMemoryFile() { ::close(descriptor_); }

    const fs::path& Fill(const std::string& bytes) {
        if (::ftruncate(descriptor_, 0) != 0 ||
            ::pwrite(descriptor_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        return path_;
    }

private:
    int descriptor_;
    fs::path path_ = "/proc/self/fd/" + std::to_string(descriptor_);
};

// One per channel (at most 8), and the last for an output read again.
constexpr std::size_t OutputAgain = 8;
[[maybe_unused]] TMemoryFile& MemoryFile(std::size_t index) {
    static TMemoryFile files[OutputAgain + 1];
    return files[index];
}

// The outputs, by their paths, once committed; nothing reaches the disk.
std::map<fs::path, std::string> committed;

class TMemoryOutput final : public twinlace::TOutputFile {
public:
    explicit TMemoryOutput(fs::path path) : path_(std::move(path)) {}
    void Write(const unsigned char* bytes, std::size_t count) override { bytes_.append(reinterpret_cast<const char*>(bytes), count); }
    void WriteAt(std::int64_t offset, const unsigned char* bytes, std::size_t count) override {
        bytes_.replace(static_cast<std::size_t>(offset), count, reinterpret_cast<const char*>(bytes), count);
    }
    void Commit(twinlace::TReplace) override { committed[path_] = std::move(bytes_); }
    bool StillNamed() const override { return committed.contains(path_); }
    void Withdraw() override { committed.erase(path_); }

private:
    fs::path path_;
    std::string bytes_;
};

const twinlace::TOpenOutput InMemory = [](const fs::path& path) { return std::make_unique<TMemoryOutput>(path); };

// Where the outputs are named: never written to.
const fs::path OutputFolder = "/nonexistent/twinlace-fuzz";

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace
