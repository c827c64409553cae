/*
 * Answers the console's needs through the Win32 API and the C runtime; the arguments come from the
 * process's own command line, so main's argc and argv go unused.
 */
#include "Console.h"

#include <csignal>
#include <cstdio>

#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace twinlace::cli::console {

std::vector<std::string> Arguments(int, char**) {
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        // A length of -1 counts the closing zero too: "ab" gives 3, so the string gets 2
        // characters and the second call's zero lands on its terminator. A failed conversion gives
        // 0 and an empty argument.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

// The C library's signal() resets to the default after one signal, as wanted.
void CatchSignal(int signal, void (*handler)(int)) {
    std::signal(signal, handler);
}

void ReleaseSignal(int signal) {
    std::signal(signal, SIG_DFL);
}

}  // namespace twinlace::cli::console
