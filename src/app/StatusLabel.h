#pragma once

#include <QLabel>

namespace twinlace {

// The window's status line: a label whose every new text is announced to
// screen readers, which also read it as text at any time.
class TStatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void ShowText(const QString& text);
};

}  // namespace twinlace
