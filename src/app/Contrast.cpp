/*
 * Turns sRGB channels into linear light, weights them into a luminance and compares two luminances
 * as a ratio. StandingOut steps a colour's lightness until that ratio suffices.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace twinlace {
namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first), b = Luminance(second);
    // The larger luminance goes on top, so argument order does not matter: white and black give
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool IsDark(const QColor& background) {
    return ContrastRatio(background, Qt::white) > ContrastRatio(background, Qt::black);
}

QColor StandingOut(const QColor& colour, const QColor& background, double minimum) {
    const float step = IsDark(background) ? 0.01f : -0.01f;
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    // A colour that already passes is returned as given, with no HSL round trip.
    QColor tint = colour;
    // Black and white stand out most; the loop ends at one of them.
    while (ContrastRatio(tint, background) < minimum && lightness > 0 && lightness < 1) {
        // Stepping the kept lightness, not one reread from the tint, stops rounding from building
        // up.
        lightness = std::clamp(lightness + step, 0.0f, 1.0f);
        tint = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    }
    return tint;
}

}  // namespace twinlace
