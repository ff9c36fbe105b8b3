// The icon painted at each size, after the shape of the packaged kadexa.svg.
#include "gui/window_icon.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kadexa::gui {

namespace {

QPixmap draw_icon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    // The cartridge body with a cut corner, as the module keys into the tool.
    QPainterPath body;
    body.moveTo(24, 8);
    body.lineTo(92, 8);
    body.lineTo(108, 24);
    body.lineTo(108, 104);
    body.quadTo(108, 112, 100, 112);
    body.lineTo(28, 112);
    body.quadTo(20, 112, 20, 104);
    body.lineTo(20, 12);
    body.quadTo(20, 8, 24, 8);
    QLinearGradient shade(0, 0, 0, 128);
    shade.setColorAt(0, QColor(0x3d, 0x6f, 0xb6));
    shade.setColorAt(1, QColor(0x23, 0x46, 0x7f));
    p.fillPath(body, shade);
    // The contact strip.
    for (int k = 0; k < 7; ++k)
        p.fillRect(QRectF(30 + 10 * k, 96, 6, 14), QColor(0xe8, 0xb9, 0x3a));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, 16, 88, 76), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

}  // namespace

QIcon kadexa_icon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(draw_icon(size));
    return icon;
}

void set_application_identity() {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kadexa File Manager"));
    QGuiApplication::setWindowIcon(kadexa_icon());
}

}  // namespace kadexa::gui
