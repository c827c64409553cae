#pragma once

#include <QLabel>

namespace twinlace {

// A label whose text is what it tells, not a caption: screen readers read
// it as text (its name says what it is, its text what it holds).
class TTextLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

}  // namespace twinlace
