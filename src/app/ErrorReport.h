#pragma once

#include <QString>

namespace twinlace {

// The general error report ends a message with a full stop unless it is empty
// or its last character is a full stop or comes before it in the character
// table ('!', ')', a space ...).
QString WithFullStop(const QString& message);

}  // namespace twinlace
