// The view's fit to the display: the room always lies inside the safe margin, is as large as that
// allows, and a level's surroundings (room x -600..1800, y -320..960) cover every shape from 4:3 to 32:9.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/screen.h"

namespace {

struct Shape { const char* name; int w, h; };

const Shape kShapes[] = {
    {"desktop 15:8", 1200, 640}, {"16:10", 1920, 1200}, {"16:9", 1920, 1080}, {"19.5:9", 2340, 1080},
    {"20:9", 2400, 1080},        {"20:9 small", 1600, 720}, {"21:9", 2520, 1080}, {"4:3", 1024, 768},
};

TEST(Screen, TheRoomLiesInsideTheSafeMarginAndTouchesItOnOneAxis) {
    const eng::SafeMargin m;
    for (const Shape& s : kShapes) {
        for (auto [vw, vh] : {std::pair{1200.0, 640.0}, std::pair{600.0, 320.0}, std::pair{1200.0, 720.0}}) {
            eng::ViewFit f = eng::fit_view(vw, vh, s.w, s.h);
            double l = f.off_x, t = f.off_y, r = f.off_x + vw * f.scale, b = f.off_y + vh * f.scale;
            EXPECT_GE(l, s.w * m.left - 1e-6) << s.name;
            EXPECT_GE(t, s.h * m.top - 1e-6) << s.name;
            EXPECT_LE(r, s.w * (1 - m.right) + 1e-6) << s.name;
            EXPECT_LE(b, s.h * (1 - m.bottom) + 1e-6) << s.name;
            bool fills_width = std::abs((r - l) - s.w * (1 - m.left - m.right)) < 1e-6;
            bool fills_height = std::abs((b - t) - s.h * (1 - m.top - m.bottom)) < 1e-6;
            EXPECT_TRUE(fills_width || fills_height) << s.name;
        }
    }
}

TEST(Screen, LevelSceneryCoversEveryLandscapePhoneShape) {
    // the level surroundings reach room x -600..1800 and y -320..960 (W/2 and H/2 round the scene)
    for (const Shape& s : kShapes) {
        eng::ViewFit f = eng::fit_view(1200, 640, s.w, s.h);
        double left = -f.off_x / f.scale, right = (s.w - f.off_x) / f.scale;
        double top = -f.off_y / f.scale, bottom = (s.h - f.off_y) / f.scale;
        EXPECT_GE(left, -600) << s.name;
        EXPECT_LE(right, 1800) << s.name;
        EXPECT_GE(top, -320) << s.name;
        EXPECT_LE(bottom, 960) << s.name;
        EXPECT_GT(bottom, 640) << s.name << ": the view shows a little more below the room";
    }
    // the widest monitors: 32:9 still lies inside the surroundings
    eng::ViewFit f = eng::fit_view(1200, 640, 3840, 1080);
    EXPECT_GE(-f.off_x / f.scale, -600);
    EXPECT_LE((3840 - f.off_x) / f.scale, 1800);
}

TEST(Screen, CoverZoomKeepsTheTurnedPictureOverTheCorners) {
    EXPECT_DOUBLE_EQ(eng::cover_zoom(0, 2400, 1080), 1);
    for (double a : {-5.0, -1.0, 2.5, 5.0, 30.0}) {
        double w = 2400, h = 1080, k = eng::cover_zoom(a, w, h);
        EXPECT_DOUBLE_EQ(k, eng::cover_zoom(-a, w, h));
        // each corner of the output, turned back into the picture's frame, lies inside the enlarged picture
        double r = a * 3.14159265358979 / 180;
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0}) {
                double x = sx * w / 2, y = sy * h / 2;
                double u = x * std::cos(r) + y * std::sin(r), v = -x * std::sin(r) + y * std::cos(r);
                EXPECT_LE(std::abs(u), k * w / 2 + 1e-6) << a;
                EXPECT_LE(std::abs(v), k * h / 2 + 1e-6) << a;
            }
    }
}

TEST(Screen, OnlyATallerThanWideWindowAsksToTurn) {
    EXPECT_TRUE(eng::wants_turn_picture(480, 800));
    EXPECT_FALSE(eng::wants_turn_picture(800, 480));
    EXPECT_FALSE(eng::wants_turn_picture(600, 600));
    EXPECT_FALSE(eng::wants_turn_picture(0, 0));
}

}  // namespace
