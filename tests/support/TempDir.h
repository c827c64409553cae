#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace twinlace::test {

// A folder of the test's own, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const std::filesystem::path& Path() const { return root_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return root_ / name; }

    // Names of the entries in the folder, sorted.
    std::string Listing() const;

private:
    std::filesystem::path root_;
};

// Whether the file system of `folder` has `bytes` free, for a test that
// writes that much; if not, says how much is needed there and how much is free.
::testing::AssertionResult HasRoomFor(const std::filesystem::path& folder, std::uint64_t bytes);

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
// A file of `size` bytes that holds `head` first, `tail` last and a hole between.
void WriteSparse(const std::filesystem::path& path, std::string_view head, std::uint64_t size, std::string_view tail);
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace twinlace::test
