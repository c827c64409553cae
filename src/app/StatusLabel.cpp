#include "StatusLabel.h"

#include <QAccessible>

namespace twinlace {

void TStatusLabel::ShowText(const QString& text) {
    const QString before = this->text();
    setText(text);
    QAccessibleTextUpdateEvent changed(this, 0, before, text);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace twinlace
