#pragma once

#include "Contrast.h"

#include <QPainter>
#include <QPushButton>

namespace twinlace {

// A push button whose focus shows as a ring in the highlight colour, tinted
// where needed to stand out from the button and the window on any palette.
class TFocusRingButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        // Styles shade the button's face away from the Button colour, so the
        // ring keeps a margin over the 3:1 a focus ring needs.
        const QColor onFace = StandingOut(palette().color(QPalette::Highlight), palette().color(QPalette::Button), 4.5);
        const QColor ring = StandingOut(onFace, palette().color(QPalette::Window), 3.0);
        QPainter painter(this);
        painter.setPen(QPen(ring, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace twinlace
