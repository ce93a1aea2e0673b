// The plan position display of rm-scope: a round face drawn with QPainter from a Scene.
// North (KR azimuth 0) is at the top and azimuth grows clockwise; x of the scene runs up the
// screen and y to the right. The face zooms (any range from 50 to the full range, about the
// cursor) and pans off the station; one ViewTransform maps screen and plane for painting,
// picking, edge marks and measuring. Range rings around the station follow the zoom; the map,
// points, zone outline and test pattern are drawn once into a cached layer, while the sweep
// with its trail, targets with their trails and data blocks, echoes and answer marks are
// drawn on every frame. A target can be hooked (a click, or from the target table); the
// electronic bearing line and variable range ring measure from the station. When the window
// says the data is stale the sweep stops and the face is dimmed with the reason on it. The
// mouse draws zones, places targets and edits echoes according to the chosen tool; what the
// operator does comes out as signals with KR positions. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "rm/scene.h"
#include "rm/scope/view_transform.h"

namespace rm {

struct ScopeColours;
enum class ScopeTool { Zones, Targets, Echoes, Measure };
enum class ScopePalette { Day, Night };

inline constexpr int kMaxTrailSeconds = 600;

class ScopeView : public QWidget {
    Q_OBJECT
public:
    // `clock` gives the milliseconds the scene's times are in.
    ScopeView(const Scene& scene, std::function<qint64()> clock, QWidget* parent = nullptr);

    // Distance from the face centre to its edge (zooms about the face centre).
    void setRange(double range);
    double range() const { return view_.range(); }
    // The plane point at the face centre; (0, 0) is the station.
    void setCentre(double x, double y);
    const ViewTransform& transform() const { return view_; }
    void setTool(ScopeTool tool) { tool_ = tool; }
    ScopeTool tool() const { return tool_; }
    // Redraws what `changes` (Scene::Change bits) touched; starts or stops the sweep frames.
    void sceneChanged(unsigned changes);

    // Zoom and pan, as the wheel, the middle button and the keys do them.
    void zoomAbout(QPointF anchor, int steps);
    void zoomAtCursor(int steps);  // about the mouse when it is over the face
    void panSteps(int right, int up);  // the centre, an eighth of the face per step
    void centreOnStation();

    void setPalette(ScopePalette palette);
    ScopePalette palette() const { return palette_; }
    // How much of each target's trail is drawn, 0 to kMaxTrailSeconds.
    void setTrailSeconds(int seconds);
    int trailSeconds() const { return trailSeconds_; }

    // Empty while data comes; otherwise why it is stale, shown on the dimmed face. The
    // sweep stops where it was when the data stopped (`sinceMs`).
    void setStale(const QString& text, qint64 sinceMs = 0);
    bool stale() const { return !staleText_.isEmpty(); }

    // Data blocks: all on or off, and each target's own switch.
    void setDataBlocks(bool on);
    bool dataBlocks() const { return blocks_; }
    void toggleDataBlock(int number);
    bool dataBlockShown(int number) const;

    // The hooked target (0: none).
    void setHooked(int number);
    int hooked() const { return hooked_; }
    void hookNext(int direction);

    // Measuring: the bearing line and the range ring from the station.
    void setBearingLine(std::optional<double> azimuth);
    std::optional<double> bearingLine() const { return ebl_; }
    void setRangeRing(std::optional<double> distance);
    std::optional<double> rangeRing() const { return vrr_; }
    void turnBearingLine(double degrees);
    void growRangeRing(int steps);  // a tenth of the ring spacing per step
    // Bearing and range of the station, the bearing line and ring, and from the cursor to
    // the hooked target, one line each.
    QStringList readout() const;

    // Screen point of a scene position and back (widget coordinates).
    QPointF toScreen(double x, double y) const { return view_.toScreen(x, y); }
    Position fromScreen(QPointF p) const { return view_.fromScreen(p); }
    // What a sweep frame repaints at `nowMs`, from the last layout.
    QRect sweepArea(qint64 nowMs) const;
    // Draws the whole scope into `painter` over `rect`, as paintEvent does.
    void paintScope(QPainter& painter, const QRect& rect);

    // 12.5 frames a second while the sweep turns: steps of 2.9 degrees, and an idle scope
    // full-screen on 1280x1024 within 2 % of a core.
    static constexpr int kFrameMs = 80;

Q_SIGNALS:
    void zoneStarted(const rm::Position& at);
    void zoneEnded(const rm::Position& at);
    void zoneDeleteRequested(const rm::Position& at);
    void targetPlaced(const rm::Position& at);
    void targetEditRequested(int number);
    void targetDeleteRequested(int number);
    void echoNewRequested(const rm::Position& at);
    void echoClaimRequested(const rm::Position& at);
    void echoMoveRequested(const rm::Position& from, const rm::Position& to);
    void positionHovered(const rm::Position& at);
    void hookedChanged(int number);
    void dataBlocksChanged();
    void viewChanged();  // range or centre

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    const struct ScopeColours& colours() const;
    void nextSweepFrame();
    void layout(const QRect& rect);
    void viewMoved();
    qint64 sweepClock() const;
    void drawStaticLayer(QPainter& p) const;
    void drawRings(QPainter& p) const;
    void drawDynamic(QPainter& p, qint64 now) const;
    void drawSweep(QPainter& p, double azimuth, qreal dpr) const;
    void drawTargets(QPainter& p, qint64 now, qreal dpr) const;
    void drawEdgeMarks(QPainter& p) const;
    void drawMeasuring(QPainter& p) const;
    void drawReadout(QPainter& p) const;
    void drawStale(QPainter& p) const;
    QRect readoutRect() const;
    void mapBearings(qreal dpr);
    const QPixmap& echoSprite(double strength, qreal dpr) const;
    const QPixmap& trackDotSprite(qreal dpr) const;
    std::optional<int> targetAt(QPointF p) const;
    std::optional<Position> echoAt(QPointF p) const;

    const Scene& scene_;
    std::function<qint64()> clock_;
    ViewTransform view_;
    ScopeTool tool_ = ScopeTool::Zones;
    ScopePalette palette_ = ScopePalette::Day;
    int trailSeconds_ = 60;
    QString staleText_;
    qint64 staleSinceMs_ = 0;
    bool blocks_ = true;
    std::set<int> blockToggled_;  // targets whose block differs from `blocks_`
    int hooked_ = 0;
    std::optional<double> ebl_, vrr_;
    std::optional<QPointF> cursor_;
    QImage staticLayer_;
    static constexpr int kBearingUnits = 128;  // per degree
    static constexpr quint16 kOffFace = 0xFFFF;
    std::vector<quint16> bearings_;  // of each pixel of the layer, from the station
    mutable QImage sweepPatch_;
    static constexpr int kEchoSteps = 16;
    static constexpr int kEchoSpriteHalf = 8;
    mutable std::array<QPixmap, kEchoSteps> echoSprites_;
    static constexpr int kDotSpriteHalf = 3;
    mutable QPixmap trackDot_;
    bool staticDirty_ = true;
    QTimer frames_;
    QRect lastSweepArea_;
    // Mouse gestures: a zone being drawn (press = start) or its end being moved, a drag
    // that moves an echo, a middle-button drag that pans.
    enum class Drag { None, ZoneNew, ZoneEnd, Echo, Pan } drag_ = Drag::None;
    QPointF pressAt_, dragAt_;
    std::optional<Position> lastZoneEnd_;
    std::optional<Position> echoFrom_;
};

}  // namespace rm
