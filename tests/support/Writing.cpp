/*
 * Watches a process through /proc until it holds a file under a folder open for writing with
 * enough bytes in it, and can then deliver a signal at that moment. WaitUntilWriting polls;
 * SignalWhileWriting follows it with a stop, a second look while nothing can move, and the signal.
 * The process must be a child of the caller, since the stop is observed with waitid.
 */
#include "Writing.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace twinlace::test {
namespace {

namespace fs = std::filesystem;

bool OpenForWriting(const fs::path& fdInfo) {
    std::ifstream info(fdInfo);
    for (std::string field; info >> field;) {
        if (field != "flags:") continue;
        std::string flags;
        info >> flags;
        // The flags are printed in octal, and the low two bits hold the access mode: 0100001 gives
        // 1, write only, while read only is 0.
        return (std::stoul(flags, nullptr, 8) & 03) != 0;  // O_WRONLY or O_RDWR
    }
    return false;
}

bool Writes(pid_t process, const std::string& folder, std::uint64_t bytes) {
    const std::string proc = "/proc/" + std::to_string(process);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(proc + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (error || !target.starts_with(folder)) continue;
        if (!OpenForWriting(proc + "/fdinfo/" + entry.path().filename().string())) continue;
        const auto size = fs::file_size(entry.path(), error);
        if (!error && size >= bytes) return true;
    }
    return false;
}

// Waits until every thread of `process` has stopped, leaving the state to be
// waited for again by its parent.
bool WaitUntilFrozen(pid_t process) {
    siginfo_t info{};
    // WEXITED ends the wait if the process exits before it stops; WNOWAIT keeps that state for the
    // parent's own wait.
    while (waitid(P_PID, static_cast<id_t>(process), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
        if (errno != EINTR) return false;
    return info.si_code == CLD_STOPPED;
}

}  // namespace

bool SignalWhileWriting(pid_t process, const fs::path& folder, int signal, std::uint64_t bytes) {
    if (!WaitUntilWriting(process, folder, bytes)) return false;
    if (::kill(process, SIGSTOP) != 0 || !WaitUntilFrozen(process)) return false;
    // Looks again because the file may have been finished or closed between the poll and the stop.
    const bool writing = Writes(process, fs::weakly_canonical(folder).string() + "/", bytes);
    // Sent while the process is stopped, a signal it handles stays pending until SIGCONT, so no
    // further writing comes between the check and the signal.
    if (writing) ::kill(process, signal);
    ::kill(process, SIGCONT);
    return writing;
}

bool WaitUntilWriting(pid_t process, const fs::path& folder, std::uint64_t bytes) {
    // The closing slash keeps a sibling such as /tmp/ab from matching the folder /tmp/a.
    const std::string prefix = fs::weakly_canonical(folder).string() + "/";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Signal 0 delivers nothing and only tests that the process exists, so the loop ends early
    // once it is gone.
    while (std::chrono::steady_clock::now() < until && ::kill(process, 0) == 0) {
        if (Writes(process, prefix, bytes)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace twinlace::test
