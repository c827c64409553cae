#include "QuitSignals.h"

namespace twinlace {

// No POSIX signals here: the session's own end-of-session messages reach Qt.
TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent) {}
TQuitSignals::~TQuitSignals() = default;

}  // namespace twinlace
