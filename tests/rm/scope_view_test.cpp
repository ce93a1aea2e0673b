// The scope painted offscreen into an image: a target, a map line, an echo and the sweep are
// drawn where the scene has them (and nothing where it has nothing); the screen mapping puts
// north at the top with azimuth clockwise; the drawing follows the range and the widget's
// shape.
#include "rm/scope/scope_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "wire/fields.h"
#include "wire/protocol.h"

namespace rm {
namespace {

// The brightest value of one colour channel within `radius` pixels of `at`.
int Near(const QImage& image, QPointF at, int (*channel)(QRgb), int radius = 2) {
    int best = 0;
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(p)) best = std::max(best, channel(image.pixel(p)));
        }
    }
    return best;
}

int GreenNear(const QImage& image, QPointF at, int radius = 2) {
    return Near(image, at, qGreen, radius);
}

class ScopeViewTest : public ::testing::Test {
protected:
    ScopeViewTest() : view_(scene_, [this] { return now_; }) { view_.resize(600, 500); }

    QImage paint() {
        QImage image(view_.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view_.paintScope(painter, image.rect());
        return image;
    }
    void apply(const kr::Codogram& c) { scene_.apply(kr::EncodeCodogramPayload(c), now_); }

    Scene scene_;
    qint64 now_ = 0;
    ScopeView view_;
};

TEST_F(ScopeViewTest, NorthIsUpAzimuthClockwiseAndTheScopeKeepsItsAspect) {
    view_.setRange(1000);
    paint();  // lays the scope out: 500 high, so the radius is 250 less the margin
    const QPointF centre(300, 250);
    EXPECT_EQ(view_.toScreen(0, 0), centre);
    const QPointF north = view_.toScreen(1000, 0), east = view_.toScreen(0, 1000);
    EXPECT_NEAR(north.x(), 300, 1e-9);
    EXPECT_LT(north.y(), 30);
    EXPECT_NEAR(east.y(), 250, 1e-9);
    EXPECT_NEAR(east.x() - 300, 250 - north.y(), 1e-9);  // round, not stretched
    const Position back =
        view_.fromScreen(view_.toScreen(FromPolar(135, 600).x, FromPolar(135, 600).y));
    EXPECT_NEAR(back.azimuth, 135, 1e-9);
    EXPECT_NEAR(back.distance, 600, 1e-9);
}

TEST_F(ScopeViewTest, TargetMapLineEchoAndSweepAreDrawnWhereTheSceneHasThem) {
    view_.setRange(1000);
    apply(kr::MakeLineCodogram(270, 500, 0, 400, 1, 0, true, kr::kPolarForm));  // west, north
    apply(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1));
    kr::TargetFields t;
    t.number = 9;
    t.azimuth = 135;
    t.distance = 600;
    t.marked = true;
    t.speedClass = 1.6;
    apply(kr::MakeTargetCodogram(t, 1, true));
    apply(kr::MakePointCodogram(200, 700, {0x62}, 1, 0, false, false, kr::kPolarForm));
    apply(kr::MakePointCodogram(90, 1500, {0x62}, 1, 0, false, false, kr::kPolarForm));
    scene_.apply(QByteArray("SYNC 120 0 0 0", 15), now_);  // sweep line at 60
    ASSERT_EQ(scene_.lines().size(), 1u);
    ASSERT_EQ(scene_.echoes().size(), 2u);
    const QImage image = paint();

    const SceneLine& l = scene_.lines()[0];
    const QPointF lineMiddle = (view_.toScreen(l.x1, l.y1) + view_.toScreen(l.x2, l.y2)) / 2;
    EXPECT_GT(GreenNear(image, lineMiddle), 150);
    const QPointF target = view_.toScreen(scene_.targets().at(9).at.x, scene_.targets().at(9).at.y);
    EXPECT_GT(GreenNear(image, target, 7), 220);
    EXPECT_GT(Near(image, target, qRed, 7), 200);  // pale, not phosphor green
    EXPECT_GT(GreenNear(image, target, 1), 100);   // marked: filled
    const Position echo = FromPolar(200, 700);
    EXPECT_GT(GreenNear(image, view_.toScreen(echo.x, echo.y)), 200);
    const Position beyondRange = FromPolar(90, 1500);  // echoes off the scope are not drawn
    EXPECT_LT(GreenNear(image, view_.toScreen(beyondRange.x, beyondRange.y)), 40);
    const Position onSweep = FromPolar(60, 700);
    EXPECT_GT(GreenNear(image, view_.toScreen(onSweep.x, onSweep.y)), 200);
    // The trail glows behind the line (the sweep turns clockwise) and is gone 45 degrees on.
    const Position inTrail = FromPolar(45, 600), pastTrail = FromPolar(10, 600);
    EXPECT_GT(GreenNear(image, view_.toScreen(inTrail.x, inTrail.y), 0), 60);
    EXPECT_LT(GreenNear(image, view_.toScreen(pastTrail.x, pastTrail.y), 0), 40);

    // Where the scene has nothing the scope stays dark: mirrored places and the sweep's front.
    const Position empty[] = {FromPolar(315, 600), FromPolar(100, 620), FromPolar(240, 380)};
    for (const Position& p : empty) EXPECT_LT(GreenNear(image, view_.toScreen(p.x, p.y)), 80);

    // Two seconds later the sweep has turned 72 degrees on.
    now_ = 2000;
    const QImage later = paint();
    const Position turned = FromPolar(132, 700);
    EXPECT_GT(GreenNear(later, view_.toScreen(turned.x, turned.y)), 200);
}

TEST_F(ScopeViewTest, ZoneOutlineAndTestPatternFollowTheRange) {
    apply(kr::MakeMarkerCodogram(kr::kZoneDisplay, 1));
    kr::Codogram start = kr::MakeMarkerCodogram(kr::kZoneStart, 1);
    kr::WritePosition(start, 90 + 90, 100, kr::kPolarForm);  // the outline comes turned by 90
    kr::Codogram end = kr::MakeMarkerCodogram(kr::kZoneEnd, 1);
    kr::WritePosition(end, 90 + 120, 200, kr::kPolarForm);
    apply(start);
    apply(end);
    ASSERT_EQ(scene_.zones().size(), 1u);
    view_.setRange(200);
    QImage image = paint();
    const Position farEdge = FromPolar(105, 200), inside = FromPolar(105, 160);
    EXPECT_GT(qBlue(image.pixel(view_.toScreen(farEdge.x, farEdge.y).toPoint())) +
                  qBlue(image.pixel(view_.toScreen(farEdge.x, farEdge.y).toPoint() + QPoint(0, 1))),
              120);
    const int fill = qBlue(image.pixel(view_.toScreen(inside.x, inside.y).toPoint()));
    const Position outside = FromPolar(285, 160);
    EXPECT_GT(fill, qBlue(image.pixel(view_.toScreen(outside.x, outside.y).toPoint())));

    // The test pattern of mode 4: a spoke along azimuth 0.
    apply(kr::MakeLineCodogram(0, 0, 0, 1600, 1, 0, false, kr::kPolarForm));
    apply(kr::MakeMarkerCodogram(kr::kMode4Marker, 1));
    view_.sceneChanged(Scene::kTestChanged);
    view_.setRange(1638.2);
    image = paint();
    const QPointF spoke = view_.toScreen(800, 0);
    EXPECT_GT(qRed(image.pixel(spoke.toPoint())), 150);  // yellow, beside the green map
}

// Zoomed in off the station: a target off the face is marked at the edge in its direction,
// the bearing line and range ring come from the station, and the readout measures from the
// station and from the cursor to the hooked target. At night the grid is red.
TEST_F(ScopeViewTest, OffTheFaceMarksAtTheEdgeAndMeasuringFromTheStation) {
    kr::TargetFields t;
    t.number = 7;
    t.azimuth = 90;
    t.distance = 1200;
    apply(kr::MakeTargetCodogram(t, 1, true));
    t.number = 8;
    t.azimuth = 0;
    t.distance = 300;
    apply(kr::MakeTargetCodogram(t, 1, true));
    view_.sceneChanged(Scene::kTargetsChanged);
    paint();
    view_.setRange(200);
    view_.setCentre(200, 0);  // 200 north of the station
    const ViewTransform& v = view_.transform();
    const SceneTarget& seven = scene_.targets().at(7);
    ASSERT_FALSE(v.onFace(view_.toScreen(seven.at.x, seven.at.y)));
    const QImage image = paint();
    // The mark: on the edge towards the target (east and a little south of the face centre).
    const QPointF towards = view_.toScreen(seven.at.x, seven.at.y) - v.faceCentre();
    const QPointF mark = v.faceCentre() + towards * ((v.radius() - 8) / std::hypot(towards.x(), towards.y()));
    EXPECT_GT(GreenNear(image, mark, 3), 200);
    const QPointF mirrored = v.faceCentre() - (mark - v.faceCentre());
    EXPECT_LT(GreenNear(image, mirrored, 3), 120);

    view_.setBearingLine(45);
    view_.setRangeRing(250);
    view_.setHooked(8);
    const QImage measured = paint();
    const Position onLine = FromPolar(45, 250);  // where line and ring cross, on the face
    const QPointF cross = view_.toScreen(onLine.x, onLine.y);
    ASSERT_TRUE(v.onFace(cross));
    EXPECT_GT(Near(measured, cross, qRed, 2), 200);  // the measure colour is amber
    EXPECT_LT(Near(image, cross, qRed, 2), 120);
    QMouseEvent move(QEvent::MouseMove, view_.toScreen(200, 0), view_.mapToGlobal(view_.toScreen(200, 0)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view_, &move);
    const QStringList readout = view_.readout();
    ASSERT_EQ(readout.size(), 4);
    EXPECT_EQ(readout[0], QStringLiteral("EBL  45.0°"));
    EXPECT_EQ(readout[1], QStringLiteral("VRR 250.0"));
    EXPECT_EQ(readout[2], QStringLiteral("cursor   0.0° 200.0"));
    EXPECT_EQ(readout[3], QStringLiteral("to target 8:   0.0° 100.0"));

    view_.setPalette(ScopePalette::Night);
    const QImage night = paint();
    const QPointF edge = v.fromFaceCentre(300, v.radius());
    EXPECT_GT(Near(night, edge, qRed, 1), Near(night, edge, qGreen, 1) + 40);
    EXPECT_GT(Near(image, edge, qGreen, 1), Near(image, edge, qRed, 1) + 40);
}

}  // namespace
}  // namespace rm
