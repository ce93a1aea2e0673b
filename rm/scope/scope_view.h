// The plan position display of rm-scope: a round scope drawn with QPainter from a Scene.
// North (KR azimuth 0) is at the top and azimuth grows clockwise; x of the scene runs up the
// screen and y to the right. Range rings and azimuth marks follow the chosen range; the map,
// points, zone outline and test pattern are drawn once into a cached layer, while the sweep
// with its trail, targets, echoes and answer marks are drawn on every frame. The mouse draws
// zones, places targets and edits echoes according to the chosen tool; what the operator
// does comes out as signals with KR positions. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "rm/scene.h"

namespace rm {

enum class ScopeTool { Zones, Targets, Echoes };

class ScopeView : public QWidget {
    Q_OBJECT
public:
    // `clock` gives the milliseconds the scene's times are in.
    ScopeView(const Scene& scene, std::function<qint64()> clock, QWidget* parent = nullptr);

    // Distance at the outer ring.
    void setRange(double range);
    double range() const { return range_; }
    void setTool(ScopeTool tool) { tool_ = tool; }
    ScopeTool tool() const { return tool_; }
    // Redraws what `changes` (Scene::Change bits) touched; starts or stops the sweep frames.
    void sceneChanged(unsigned changes);

    // Screen point of a scene position and back (widget coordinates).
    QPointF toScreen(double x, double y) const;
    Position fromScreen(QPointF p) const;
    // Draws the whole scope into `painter` over `rect`, as paintEvent does.
    void paintScope(QPainter& painter, const QRect& rect);

    static constexpr int kFrameMs = 50;  // 20 frames a second while the sweep turns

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

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void nextSweepFrame();
    void layout(const QRect& rect);
    // The screen point `pixels` from the centre towards `azimuth`.
    QPointF onAzimuth(double azimuth, double pixels) const;
    void drawStaticLayer(QPainter& p) const;
    void drawDynamic(QPainter& p, qint64 now) const;
    void drawSweep(QPainter& p, double azimuth, qreal dpr) const;
    const QPixmap& trailSprite(qreal dpr) const;
    bool onDisc(QPointF at) const;
    const QPixmap& echoSprite(double strength, qreal dpr) const;
    const QPixmap& trackDotSprite(qreal dpr) const;
    std::optional<int> targetAt(QPointF p) const;
    std::optional<Position> echoAt(QPointF p) const;

    const Scene& scene_;
    std::function<qint64()> clock_;
    double range_ = 1638.2;
    ScopeTool tool_ = ScopeTool::Zones;
    QPointF centre_;
    double radius_ = 1;
    QPixmap staticLayer_;
    static constexpr int kEchoSteps = 16;
    static constexpr int kEchoSpriteHalf = 8;
    mutable std::array<QPixmap, kEchoSteps> echoSprites_;
    static constexpr int kDotSpriteHalf = 3;
    mutable QPixmap trackDot_;
    mutable QPixmap trail_;
    bool staticDirty_ = true;
    QTimer frames_;
    QRect lastSweepArea_;
    // Mouse gestures: a zone being drawn (press = start) or its end being moved, a drag
    // that moves an echo.
    enum class Drag { None, ZoneNew, ZoneEnd, Echo } drag_ = Drag::None;
    QPointF pressAt_, dragAt_;
    std::optional<Position> lastZoneEnd_;
    std::optional<Position> echoFrom_;
};

}  // namespace rm
