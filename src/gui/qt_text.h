// Conversions between the view model's values and Qt's: UTF-8 texts and 0xRRGGBB colours.
// Example: label->setText(to_qt(control.caption)); palette.setColor(role, to_qcolor(kBlue));
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

namespace kadexa::gui {

// The model's texts are UTF-8 with Windows line ends; Qt wants plain line feeds.
inline QString to_qt(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

inline std::string from_qt(const QString& text) {
    return text.toUtf8().toStdString();
}

inline QColor to_qcolor(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

}  // namespace kadexa::gui
