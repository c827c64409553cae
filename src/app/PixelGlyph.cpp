/*
 * Builds an icon from two images, normal and disabled, and scales the fitting one afresh for each
 * request. The pixmap calls and paint all end in Drawn, which takes a size in screen pixels and
 * tags the result with its scale.
 */
#include "PixelGlyph.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace twinlace {
namespace {

class TPixelGlyphEngine : public QIconEngine {
public:
    TPixelGlyphEngine(QImage normal, QImage disabled) : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return Drawn(size, mode, 1.0); }

    // QIcon asks with the size already in screen pixels.
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return Drawn(pixels, mode, scale);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal scale = painter->device()->devicePixelRatioF();
        // A 16 by 16 rect at scale 1.25 gives a 20 by 20 pixmap, which covers the rect exactly and
        // needs no second scaling.
        const QSize pixels(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
        painter->drawPixmap(rect, Drawn(pixels, mode, scale));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new TPixelGlyphEngine(normal_, disabled_); }

private:
    QPixmap Drawn(const QSize& pixels, QIcon::Mode mode, qreal scale) const {
        const QImage& glyph = mode == QIcon::Disabled ? disabled_ : normal_;
        // FastTransformation copies the nearest source pixel, so no blended colours appear at the
        // edges.
        QPixmap drawn = QPixmap::fromImage(glyph.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }

    QImage normal_;
    QImage disabled_;
};

}  // namespace

QIcon PixelGlyph(const QString& name) {
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new TPixelGlyphEngine(QImage(QStringLiteral(":/glyphs/%1.xpm").arg(name)),
                                       QImage(QStringLiteral(":/glyphs/%1-disabled.xpm").arg(name))));
}

}  // namespace twinlace
