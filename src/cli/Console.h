#pragma once

#include <string>
#include <vector>

// What the command line needs of the system, one implementation per platform
// (Console_posix.cpp, Console_windows.cpp).
namespace twinlace::cli::console {

// The program's arguments in UTF-8 on Windows (read in UTF-16, so any file
// name arrives whole, and the console told to show UTF-8), as bytes elsewhere.
std::vector<std::string> Arguments(int argc, char** argv);

bool StderrIsTerminal();

// Lets `handler` take `signal`; an interrupted read or write goes on, and a
// second signal of the kind ends the process as usual.
void CatchSignal(int signal, void (*handler)(int));
void ReleaseSignal(int signal);

}  // namespace twinlace::cli::console
