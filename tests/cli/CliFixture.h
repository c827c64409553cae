#pragma once

#include "Sox.h"
#include "TempDir.h"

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

    TRun Run(const std::vector<std::string>& arguments) {
        std::string command = ShellQuote(TWINLACE_CLI);
        for (const auto& argument : arguments) command += " " + ShellQuote(argument);
        const int status = RunShell(command + " >" + ShellQuote(streams / "out") + " 2>" + ShellQuote(streams / "err"));
        return {WEXITSTATUS(status), ReadBytes(streams / "out"), ReadBytes(streams / "err")};
    }

    std::string Path(const std::string& name) { return (dir / name).string(); }
};

}  // namespace twinlace::test
