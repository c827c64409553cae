/*
 * Gives each test a folder of its own and the means to fill it with exact bytes and read them
 * back. The constructor claims a new folder and the destructor removes it, while the free
 * functions work on any path and throw when a file cannot be opened or written.
 */
#include "TempDir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace twinlace::test {

TTempDir::TTempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("twinlace-test-" + std::to_string(random()));
        // create_directory gives false when the folder already exists, so another test's folder is
        // never adopted; the loop then draws a new number.
        if (std::filesystem::create_directory(candidate)) {
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
    // With an error_code, remove_all reports failure there instead of throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TTempDir::Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) listing += name + "\n";
    return listing;
}

::testing::AssertionResult HasRoomFor(const std::filesystem::path& folder, std::uint64_t bytes) {
    // Whole gibibytes, then one decimal cut off, not rounded: 1610612736 bytes are 1536 MiB, the
    // remainder 512 gives 512 * 10 / 1024 = 5, so "1.5 GiB".
    const auto gibibytes = [](std::uint64_t count) {
        return std::to_string(count >> 30) + "." + std::to_string((count >> 20) % 1024 * 10 / 1024) + " GiB";
    };
    const std::uint64_t free = std::filesystem::space(folder).available;
    if (free >= bytes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "this test writes " << gibibytes(bytes) << " in " << folder.string() << ", which has "
                                         << gibibytes(free) << " free: free some, or set TMPDIR to a folder with room";
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteSparse(const std::filesystem::path& path, std::string_view head, std::uint64_t size, std::string_view tail) {
    WriteBytes(path, head);
    std::filesystem::resize_file(path, size);
    // Opening for reading as well as writing keeps the content; writing alone would truncate the
    // file and lose the head and the size.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // `size` must be at least the length of `tail`. With size 100 and a 4-byte tail, writing
    // starts at 96 and ends exactly at 100, so the file does not grow.
    out.seekp(static_cast<std::streamoff>(size - tail.size()));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace twinlace::test
