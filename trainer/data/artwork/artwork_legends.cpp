// The printed legends of the console: black lettering on transparent pictures that the window
// lays over the panel texture. Field marks are bracket lines with the mark between the ticks.
#include <QtMath>
#include <functional>
#include <vector>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork::parts {
namespace {

using namespace artwork::paint;

const QColor kInk(12, 12, 12);

// A field over units first..last of a row (lamps or switches counted 0..7 within the row;
// 8 is the row's parity lamp). An open end continues the field into the next row.
struct FieldMark {
    int first;
    int last;
    const char* text;
    bool openLeft = false;
    bool openRight = false;
};

const std::vector<FieldMark>& fieldMarks(int row) {
    static const std::vector<FieldMark> rows[4] = {
        {{0, 1, "КОП"}, {2, 4, "КОП"}, {5, 7, "КФЧ"}},
        {{0, 2, "И"}, {3, 4, "А1"}, {5, 7, "А1"}},
        {{0, 0, "А2"}, {1, 3, "А2"}, {4, 6, "А2"}, {7, 7, "А2-", false, true}},
        {{0, 1, "А2", true}, {2, 4, "А2"}, {5, 7, "А2"}},
    };
    return rows[std::clamp(row, 0, 3)];
}

// Where the units of a row lie within its legend picture.
struct UnitGeometry {
    std::function<int(int)> left;  // first column of a field starting at this unit
    std::function<int(int)> right;
    int lineY;  // the bracket line
    int tick;   // length of the end ticks (downwards)
    qreal fontPx;
};

void drawBracket(QPainter& p, int x0, int x1, int lineY, int tick, const QString& text,
                 const QFont& font, bool openLeft, bool openRight) {
    const qreal mid = (x0 + x1 + 1) / 2.0;
    const qreal half = TextWidth(font, text) / 2 + 2;
    if (mid - half > x0 + 1) DrawPixelLine(p, {x0, lineY}, {qFloor(mid - half), lineY}, kInk);
    if (mid + half < x1 - 1) DrawPixelLine(p, {qCeil(mid + half), lineY}, {x1, lineY}, kInk);
    if (!openLeft) DrawPixelLine(p, {x0, lineY}, {x0, lineY + tick}, kInk);
    if (!openRight) DrawPixelLine(p, {x1, lineY}, {x1, lineY + tick}, kInk);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawCentredText(
        p, QRectF(mid - half - 4, lineY - font.pixelSize(), 2 * half + 8, 2 * font.pixelSize()),
        text, font, kInk);
}

void drawMarks(QImage& image, const std::vector<FieldMark>& marks, const UnitGeometry& g) {
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = LetteringFont(g.fontPx);
    for (const FieldMark& m : marks) {
        drawBracket(p, g.left(m.first), g.right(m.last), g.lineY, g.tick, QString::fromUtf8(m.text),
                    font, m.openLeft, m.openRight);
    }
}

// Lamps stand at panel x 79 + 20 i (the parity lamp at 243), 17 px wide; the lamp legends
// start at panel x 75.
int lampLeftInLegend(int unit) {
    return (unit == 8 ? 243 : 79 + 20 * unit) - 75;
}

// Bit switches stand at panel x 560 + 32 k, 33 px wide; their legends start at panel x 554.
int switchLeftInLegend(int unit) {
    return 560 + 32 * unit - 554;
}

// Legend widths and heights, and the line of the bracket so that it sits a few pixels above
// the lamp or switch row below it and clear of the numbers of the row above.
constexpr int kLampLegendWidth[4] = {193, 193, 193, 190};
constexpr int kLampLineY[4] = {15, 15, 11, 11};

}  // namespace

QImage DrawTitleLegend(QSize size, const QString& text, qreal pixelSize, qreal baselineY,
                       qreal centreX) {
    QImage image = ClearImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = LetteringFont(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize * 0.08);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QPointF(centreX - TextWidth(font, text) / 2, baselineY), text);
    return image;
}

QImage DrawLampFieldRow(int row) {
    row = std::clamp(row, 0, 3);
    QImage image = ClearImage({kLampLegendWidth[row], 33});
    const UnitGeometry g{[](int u) { return lampLeftInLegend(u) - 1; },
                         [](int u) { return lampLeftInLegend(u) + 17; }, kLampLineY[row], 4, 9};
    std::vector<FieldMark> marks = fieldMarks(row);
    static const char* const kParity[4] = {"К0", "К1", "К2", "К3"};
    marks.push_back({8, 8, kParity[row]});
    drawMarks(image, marks, g);
    return image;
}

QImage DrawSwitchFieldRow(int row) {
    QImage image = ClearImage({279, 18});
    const UnitGeometry g{[](int u) { return switchLeftInLegend(u) + 2; },
                         [](int u) { return switchLeftInLegend(u) + 30; }, 13, 2, 8};
    drawMarks(image, fieldMarks(row), g);
    return image;
}

QImage DrawLampNumbers(int row) {
    row = std::clamp(row, 0, 3);
    // The number pictures start at panel x 77; their tops put the digits just under the lamps.
    constexpr int kLegendLeft = 77;
    constexpr int kTextTop[4] = {1, 5, 5, 2};
    QImage image = ClearImage({200, 20});
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = LetteringFont(8);
    for (int unit = 0; unit <= 8; ++unit) {
        const int number = unit == 8 ? 32 + row : 8 * row + unit;
        const qreal centre = (unit == 8 ? 243 : 79 + 20 * unit) + 8.5 - kLegendLeft;
        DrawCentredText(p, QRectF(centre - 10, kTextTop[row], 20, 9), QString::number(number), font,
                        kInk);
    }
    return image;
}

QImage DrawAddressLegend() {
    // Over the four address switches (panel x 344..473; the legend starts at 336).
    QImage image = ClearImage({145, 25});
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawBracket(p, 9, 136, 10, 7, "АДРЕС ОР", LetteringFont(10), false, false);
    return image;
}

QImage DrawStopLegend() {
    // Over ЧИС ЗАП, ЧИС СЧТ and ПО КОМ (panel x 344..441; the legend starts at 342).
    QImage image = ClearImage({105, 33});
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawBracket(p, 3, 98, 11, 7, "ОСТАНОВ", LetteringFont(10), false, false);
    return image;
}

QImage DrawSelectorScale() {
    // The scale lies at panel (0, 128); the knob's centre is at panel (40.5, 172.5). Labels stay
    // clear of the knob picture (panel x 20..61, y 152..193) whichever is drawn on top.
    QImage image = ClearImage({73, 41});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QPointF knob(40.5, 44.5);
    DrawSelectorTicks(p, knob);
    const QFont font = LetteringFont(8, true, true);
    static const QPointF kLabelCentres[5] = {{12, 18}, {24, 8}, {40, 5.5}, {57, 8.5}, {}};
    for (size_t i = 0; i < SelectorStops().size(); ++i) {
        const QString label = QString::fromUtf8(SelectorStops()[i].label);
        if (label.isEmpty()) continue;
        DrawCentredText(p, QRectF(kLabelCentres[i] - QPointF(12, 5), QSizeF(24, 10)), label, font,
                        kInk);
    }
    return image;
}

}  // namespace artwork::parts
