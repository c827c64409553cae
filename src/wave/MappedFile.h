#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace twinlace {

// A file read in place through the system's memory mapping, a window at a
// time, so no copy is made (MappedFile_posix.cpp). Where the system or the
// file system maps nothing, there is none and the file is read instead.
class TMappedFile {
public:
    // The file at `path`, its bytes from `position` to `end` mapped on demand;
    // nothing when it cannot be mapped. Throws TWaveError naming the file when
    // it cannot be opened or holds fewer than `end` bytes.
    static std::unique_ptr<TMappedFile> Open(const std::filesystem::path& path, std::int64_t position, std::int64_t end);
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile();

    // The `bytes` bytes at `position`, valid until the next call. They are
    // read only inside TouchMappedGuarded, since another program may shrink the file.
    const unsigned char* At(std::int64_t position, std::size_t bytes);

private:
    TMappedFile(std::filesystem::path path, int descriptor, std::int64_t end);
    void MapWindowAt(std::int64_t position, std::size_t bytes);
    void Unmap();

    std::filesystem::path path_;
    int descriptor_;
    std::int64_t end_;  // one past the last byte that may be mapped
    unsigned char* window_ = nullptr;
    std::int64_t windowStart_ = 0;
    std::size_t windowBytes_ = 0;
};

}  // namespace twinlace
