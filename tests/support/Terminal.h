#pragma once

#include <string>

namespace twinlace::test {

struct TTerminalRun {
    int status = -1;     // as waitpid gives it
    std::string screen;  // every byte the command wrote to the terminal
};

// Runs a shell command on a pseudo-terminal of its own, with the settings a
// new terminal has, and nothing typed: the terminal the tests were started
// from is never read, written or changed.
TTerminalRun RunOnTerminal(const std::string& command);

}  // namespace twinlace::test
