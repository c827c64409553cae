#pragma once

#include "Sox.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

namespace twinlace::test {

struct TRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the built twinlace-cli in a folder of the test's own.
class CliFixture : public ::testing::Test {
protected:
    TTempDir dir;
    TTempDir streams;  // kept apart so the listing of `dir` shows only what the program made

    // In `folder` when given, where relative paths then start.
    TRun Run(const std::vector<std::string>& arguments, const std::filesystem::path& folder = {}) {
        std::string command = (folder.empty() ? "" : "cd " + ShellQuote(folder) + " && ") + ShellQuote(TWINLACE_CLI);
        for (const auto& argument : arguments) {
            command += ' ';
            command += ShellQuote(argument);
        }
        const int status = RunShell(command + " >" + ShellQuote(streams / "out") + " 2>" + ShellQuote(streams / "err"));
        return {WEXITSTATUS(status), ReadBytes(streams / "out"), ReadBytes(streams / "err")};
    }

    std::string Path(const std::string& name) { return (dir / name).string(); }

    // A 16-bit 48 kHz mono file of `dataBytes` bytes of samples: `head` first,
    // `tail` last and a hole between them, so that even gigabytes read quickly.
    void MakeSparseMono(const std::string& name, std::uint32_t dataBytes, const std::string& head = "",
                        const std::string& tail = "") {
        WriteSparse(dir / name, MonoPcmHeader(dataBytes) + head, 44 + std::uint64_t{dataBytes}, tail);
    }
};

}  // namespace twinlace::test
