#include "Console.h"

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace twinlace::cli::console {

std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

bool StderrIsTerminal() {
    return isatty(fileno(stderr)) != 0;
}

void CatchSignal(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // Interrupted reads and writes go on; the writer looks at the flag between blocks.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void ReleaseSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace twinlace::cli::console
