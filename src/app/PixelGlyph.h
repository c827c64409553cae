#pragma once

#include <QIcon>
#include <QString>

namespace twinlace {

// The glyph ":/glyphs/NAME.xpm", with NAME-disabled.xpm for its disabled look,
// drawn pixel for pixel at any scale: each of its pixels becomes a block of
// whole screen pixels, so it stays as sharp as the text beside it instead of
// being smoothed.
QIcon PixelGlyph(const QString& name);

}  // namespace twinlace
