// The one mapping between the scope's screen and KR's plane, against cases worked by hand: a
// face of radius 400 around (500, 450), centred on the station or off it, at several ranges;
// zooming keeps the point under the mouse; the range and the centre stay within the plane;
// edge marks, clipping to the face and ring spacing.
#include "rm/scope/view_transform.h"

#include <gtest/gtest.h>

namespace rm {
namespace {

ViewTransform Face(double range, double cx = 0, double cy = 0) {
    ViewTransform t;
    t.setFace(QPointF(500, 450), 400);
    t.setRange(range);
    t.setCentre(cx, cy);
    return t;
}

TEST(ViewTransformTest, PlaneAndScreenMapBothWays) {
    struct Case {
        double range, cx, cy;  // the view
        double x, y;           // a plane point
        QPointF screen;        // where it shows
        double azimuth, distance;  // from the station
    };
    const Case cases[] = {
        {1000, 0, 0, 0, 0, {500, 450}, 0, 0},
        {1000, 0, 0, 1000, 0, {500, 50}, 0, 1000},      // north at the top edge
        {1000, 0, 0, 0, 500, {700, 450}, 90, 500},      // east to the right
        {1000, 0, 0, -250, -250, {400, 550}, 225, 353.553},
        {100, 0, 0, 50, 0, {500, 250}, 0, 50},          // zoomed: 4 pixels a unit
        {100, 300, 200, 300, 200, {500, 450}, 33.690, 360.555},  // the view's centre
        {100, 300, 200, 350, 200, {500, 250}, 29.745, 403.113},
        {200, -400, 0, 0, 0, {500, -350}, 0, 0},        // the station far above the face
    };
    for (const Case& c : cases) {
        const ViewTransform t = Face(c.range, c.cx, c.cy);
        const QPointF s = t.toScreen(c.x, c.y);
        EXPECT_NEAR(s.x(), c.screen.x(), 1e-9) << c.range << " " << c.x << "," << c.y;
        EXPECT_NEAR(s.y(), c.screen.y(), 1e-9) << c.range << " " << c.x << "," << c.y;
        const Position back = t.fromScreen(s);
        EXPECT_NEAR(back.x, c.x, 1e-9);
        EXPECT_NEAR(back.y, c.y, 1e-9);
        EXPECT_NEAR(back.azimuth, c.azimuth, 1e-3);
        EXPECT_NEAR(back.distance, c.distance, 1e-3);
    }
}

TEST(ViewTransformTest, ZoomKeepsThePointUnderTheMouseAndStaysInRange) {
    struct Case {
        double range;
        QPointF anchor;
        int steps;
        double expectRange;
    };
    const Case cases[] = {
        {1000, {500, 450}, 1, 800},   {1000, {700, 300}, 2, 640},  {1000, {300, 600}, -1, 1250},
        {60, {650, 450}, 3, kMinViewRange},  // no nearer than 50
        {1500, {100, 450}, -2, kMaxViewRange},  // no farther than the full range
    };
    for (const Case& c : cases) {
        ViewTransform t = Face(c.range);
        const Position before = t.fromScreen(c.anchor);
        t.zoomAbout(c.anchor, c.steps);
        EXPECT_NEAR(t.range(), c.expectRange, 1e-9);
        const Position after = t.fromScreen(c.anchor);
        EXPECT_NEAR(after.x, before.x, 1e-6) << c.steps;
        EXPECT_NEAR(after.y, before.y, 1e-6) << c.steps;
    }
    // Panning moves the picture with the mouse: the point under it follows it.
    ViewTransform t = Face(400);
    const Position grabbed = t.fromScreen({600, 400});
    t.panPixels({-50, 30});
    const QPointF now = t.toScreen(grabbed.x, grabbed.y);
    EXPECT_NEAR(now.x(), 550, 1e-9);
    EXPECT_NEAR(now.y(), 430, 1e-9);
    // The centre stays within the plane KR's positions can reach.
    t.setCentre(3000, 4000);
    EXPECT_NEAR(std::hypot(t.centreX(), t.centreY()), kMaxViewRange, 1e-9);
    EXPECT_NEAR(t.centreX() / t.centreY(), 0.75, 1e-9);
}

TEST(ViewTransformTest, EdgeMarksClippingAndRings) {
    const ViewTransform t = Face(1000);
    EXPECT_FALSE(t.edgeMark({600, 450}, 8));  // on the face: no mark
    const auto east = t.edgeMark({1500, 450}, 8);
    ASSERT_TRUE(east);
    EXPECT_NEAR(east->x(), 892, 1e-9);
    EXPECT_NEAR(east->y(), 450, 1e-9);
    const auto southWest = t.edgeMark({0, 950}, 0);
    ASSERT_TRUE(southWest);
    EXPECT_NEAR(southWest->x(), 500 - 400 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(southWest->y(), 450 + 400 / std::sqrt(2.0), 1e-9);

    const auto through = t.clipToFace(QLineF(0, 450, 1000, 450));
    ASSERT_TRUE(through);
    EXPECT_NEAR(through->x1(), 100, 1e-9);
    EXPECT_NEAR(through->x2(), 900, 1e-9);
    const auto fromInside = t.clipToFace(QLineF(500, 450, 500, -500));
    ASSERT_TRUE(fromInside);
    EXPECT_NEAR(fromInside->y1(), 450, 1e-9);
    EXPECT_NEAR(fromInside->y2(), 50, 1e-9);
    EXPECT_FALSE(t.clipToFace(QLineF(0, 0, 1000, 0)));  // passes above the face

    struct Ring {
        double range, step;
    };
    for (const Ring& r : {Ring{kMaxViewRange, 400}, Ring{800, 200}, Ring{400, 100}, Ring{100, 25},
                          Ring{50, 20}, Ring{640, 200}, Ring{1250, 400}}) {
        EXPECT_EQ(Face(r.range).ringStep(), r.step) << r.range;
    }
    const BearingRange br = BearingRangeBetween(100, 100, 100, 50);
    EXPECT_NEAR(br.bearing, 270, 1e-9);
    EXPECT_NEAR(br.range, 50, 1e-9);
}

}  // namespace
}  // namespace rm
