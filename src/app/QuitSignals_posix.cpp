/*
 * Carries signals from the handler to Qt's event loop through a socket pair: the handler writes
 * one byte, and the notifier reads it, records the number and emits Arrived. The pair is shared by
 * the whole process, so one object may live at a time.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace twinlace {
namespace {

constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};
int pipe_[2] = {-1, -1};  // the handler writes the signal's number; the Qt thread reads it

void Handle(int signal) {
    const auto number = static_cast<unsigned char>(signal);
    // A handler may call only async-signal-safe functions; write is one, emitting a Qt signal is
    // not.
    [[maybe_unused]] const auto written = ::write(pipe_[1], &number, 1);
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_) != 0) return;
    ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        if (::read(pipe_[0], &number, 1) != 1) return;
        received_ = number;
        emit Arrived(number);
    });
    // Handlers go in last, once the pair they write to exists.
    for (const int signal : Caught) {
        struct sigaction action {};
        action.sa_handler = Handle;
        // Interrupted calls go on; a second signal of the kind ends the process.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

TQuitSignals::~TQuitSignals() {
    // Default actions return before the ends close, so no handler writes to a closed descriptor.
    for (const int signal : Caught) std::signal(signal, SIG_DFL);
    for (int& end : pipe_) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace twinlace
