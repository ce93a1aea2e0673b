/*
 * Picks an installed font family and sizes a font by its line height: FontWithCellHeight tries
 * pixel sizes upward and keeps the last one that fits.
 */
#include "trainer/windows/window_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace trainer {

QString InstalledFamily(const QString& family) {
    const QStringList candidates = {
        family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : candidates) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) return candidate;
    }
    // When none of the five candidates is installed, the system's general font family is used.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont FontWithCellHeight(const QString& family, int cellHeight, bool bold) {
    QFont font(InstalledFamily(family));
    font.setBold(bold);
    int best = 1;
    // If even 1 px is taller than cellHeight, best stays 1.
    for (int pixels = 1; pixels <= cellHeight; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() > cellHeight) break;
        best = pixels;
    }
    font.setPixelSize(best);
    return font;
}

}  // namespace trainer
