#include "BusErrorGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace twinlace {

namespace {

thread_local sigjmp_buf* activeGuard = nullptr;
struct sigaction previousAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (activeGuard != nullptr) siglongjmp(*activeGuard, 1);
    // Not a read of ours: handled as it would have been without us.
    if ((previousAction.sa_flags & SA_SIGINFO) != 0) return previousAction.sa_sigaction(signal, info, context);
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN)
        return previousAction.sa_handler(signal);
    ::sigaction(SIGBUS, &previousAction, nullptr);  // the faulting read runs again and ends the process
}

void InstallOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

}  // namespace

bool TouchMappedGuarded(const std::function<void()>& touch) {
    InstallOnce();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        activeGuard = nullptr;
        return false;
    }
    activeGuard = &jump;
    touch();
    activeGuard = nullptr;
    return true;
}

}  // namespace twinlace
