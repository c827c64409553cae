/*
 * Stacks two auto-repeating arrow buttons and turns their clicks into steps of a bounded position.
 * Both clicks go through Step, which alone emits Clicked; setting the range or position from code
 * is silent.
 */
#include "UpDown.h"

#include <algorithm>

namespace twinlace {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(this), down_(this) {
    for (auto* button : {&up_, &down_}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    up_.setArrowType(Qt::UpArrow);
    down_.setArrowType(Qt::DownArrow);
    connect(&up_, &QToolButton::clicked, this, [this] { Step(TButton::Up); });
    connect(&down_, &QToolButton::clicked, this, [this] { Step(TButton::Down); });
}

void TUpDown::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Needs minimum <= maximum, as std::clamp does; a position outside the new range moves to its
    // nearer end.
    position_ = std::clamp(position_, minimum_, maximum_);
}

void TUpDown::SetPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
}

void TUpDown::SetIncrement(int increment) {
    increment_ = increment;
}

void TUpDown::resizeEvent(QResizeEvent*) {
    const int upperHalf = height() / 2;
    up_.setGeometry(0, 0, width(), upperHalf);
    // The lower button takes the odd pixel: height 21 splits into 10 and 11.
    down_.setGeometry(0, upperHalf, width(), height() - upperHalf);
}

void TUpDown::Step(TButton button) {
    const int wanted = position_ + (button == TButton::Up ? increment_ : -increment_);
    // A step is refused whole, not shortened: from 95 by 10 with maximum 100, the position stays
    // 95.
    if (wanted < minimum_ || wanted > maximum_) return;
    position_ = wanted;
    emit Clicked(button);
}

}  // namespace twinlace
