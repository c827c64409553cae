/*
 * Punctuates messages for display; the emptiness test must precede back().
 */
#include "ErrorReport.h"

namespace twinlace {

QString WithFullStop(const QString& message) {
    if (message.isEmpty() || message.back() <= QChar(u'.')) return message;
    return message + u'.';
}

}  // namespace twinlace
