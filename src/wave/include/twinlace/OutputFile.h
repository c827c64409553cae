#pragma once

#include "Replace.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace twinlace {

// Where a writer puts one output's bytes until they get the output's name.
// On disk that is a file nobody sees before Commit(); a test or a fuzzer may
// keep them in memory instead (see TOpenOutput).
class TOutputFile {
public:
    virtual ~TOutputFile() = default;
    virtual void Write(const unsigned char* bytes, std::size_t count) = 0;
    // Writes over bytes written before, at `offset`; Write goes on where it was.
    virtual void WriteAt(std::int64_t offset, const unsigned char* bytes, std::size_t count) = 0;
    // Gives the bytes the name; with TReplace::Never a file there is kept and
    // TOutputTaken is thrown. Without it, nothing is left behind.
    virtual void Commit(TReplace replace) = 0;
    // After Commit: whether the name still leads to these bytes.
    virtual bool StillNamed() const = 0;
    // After Commit: removes the name while it leads to these bytes, never
    // another program's file that took it meanwhile.
    virtual void Withdraw() = 0;
};

// Opens the output file for a path: empty for the disk (the product's only
// way), or a seam of the caller's.
using TOpenOutput = std::function<std::unique_ptr<TOutputFile>(const std::filesystem::path& path)>;

}  // namespace twinlace
