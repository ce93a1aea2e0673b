// The drawing functions of the artwork families, gathered by the picture tables in
// artwork.cpp. Internal to trainer/data/artwork/.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace artwork::parts {

// --- keys and switches (artwork_keys.cpp) ---
enum class KeyFamily { Dark, Light, Reset, Stop };
enum class KeyState { Raised, PressedLit, PressedOff };
QImage DrawKey(KeyFamily family, KeyState state, QSize size);
QImage DrawLeverToggle(bool up);             // the ПОУ/ОТКЛ tumbler plate, 41 x 33
QImage DrawSelector(int position);           // the lamp-row selector knob, 41 x 41, positions 0..4
QImage DrawSignButton(const QString& sign);  // red sign on a black 33 x 33 button

// The selector's five stops: the centre of each click area relative to the knob's centre,
// and its scale label (empty for the unmarked fifth stop). Shared by the knob and its scale.
struct SelectorStop {
    QPointF offset;
    const char* label;
};
const std::array<SelectorStop, 5>& SelectorStops();
// Scale ticks around a knob centred at centre (drawn both on the scale and in the knob
// picture's corners, so they line up whichever lies on top).
void DrawSelectorTicks(QPainter& p, QPointF centre);

// --- lamps (artwork_lamps.cpp) ---
enum class LampColour { White, Green };
QImage DrawLamp(LampColour colour, int level);  // 17 x 17, level 0 (dark) to 3 (sharp)
QImage DrawShelfIndicator();                    // 15 x 15 lit pilot lamp

// --- panel textures and shelves (artwork_panel.cpp) ---
QImage DrawPanelTexture(QSize size, const QColor& paint, quint32 seed);
QImage DrawShelf(const QString& legend, bool on, quint32 seed);  // 217 x 81

// --- legends (artwork_legends.cpp) ---
QImage DrawTitleLegend(QSize size, const QString& text, qreal pixelSize, qreal baselineY,
                       qreal centreX);
QImage DrawLampFieldRow(int row);    // ind_row_1..4 (row 0..3)
QImage DrawSwitchFieldRow(int row);  // inf_field_row_1.. (row 0..3)
QImage DrawLampNumbers(int row);     // Image9..Image12 (row 0..3)
QImage DrawAddressLegend();          // or_adress
QImage DrawStopLegend();             // ostanov
QImage DrawSelectorScale();          // scale

// --- menus and small window pictures (artwork_menus.cpp) ---
// Every check-menu window with the size of its background picture.
std::vector<std::pair<QString, QSize>> MenuBackgrounds();
QImage DrawMenuBackground(const QString& window);  // null for an unknown window
QImage DrawMenuHighlight(int pictureWidth, bool subMenuArrow);
QImage DrawCloseButton(int side);
QImage DrawRadarEmblem();  // 77 x 60

}  // namespace artwork::parts
