#pragma once

#include <QObject>

namespace twinlace {

// While it lives, SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl-C in the
// terminal that started the window) do not end the process at once: each
// emits Arrived on the Qt thread, so the window can stop a combine, remove
// what it made and close. A second signal of the same kind ends the process
// as usual. Where the system has no such signals, nothing arrives.
class TQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit TQuitSignals(QObject* parent = nullptr);
    ~TQuitSignals() override;

    // The last signal that arrived, or 0.
    int Received() const { return received_; }

signals:
    void Arrived(int signal);

private:
    int received_ = 0;
};

}  // namespace twinlace
