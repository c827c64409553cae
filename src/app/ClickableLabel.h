#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace twinlace {

// A label that reports a click of the primary button, like a link.
class TClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // As a click: for keyboards and screen readers.
    void Click() { emit Clicked(); }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace twinlace
