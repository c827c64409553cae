#pragma once

#include <QColor>

// How well one colour reads on another, as the accessibility guidelines
// measure it, and tints of a colour that read well enough.
namespace twinlace {

// From 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& first, const QColor& second);

// Whether text on `background` reads better in white than in black.
bool IsDark(const QColor& background);

// `colour` itself when it stands out from `background` by `minimum`, or else
// the nearest tint of its hue that does: lighter on a dark background, darker
// on a light one.
QColor StandingOut(const QColor& colour, const QColor& background, double minimum);

}  // namespace twinlace
