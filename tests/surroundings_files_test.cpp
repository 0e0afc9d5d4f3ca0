// The files of a backdrop's surroundings: how the manifest names them, what it refuses, and the
// rasterizing of only a piece of a picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/sdl/svg.h"
#include "engine/sprite.h"

namespace {

// A backdrop's surroundings are named on its manifest line with around=; the file must use one
// unit per pixel and reach round the whole scene, else the line is refused with one message.
TEST(Assets, SurroundingsAreNamedOnTheBackdropLineAndMustReachRoundTheScene) {
    // The process id keeps the folders of test runs going on at the same time apart.
    const std::string dir = ::testing::TempDir() + "/grimbeak_around_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/scene.svg") << R"(<svg width="20" height="10" viewBox="0 0 20 10"></svg>)";
    // Covers x from -10 to 30 and y from -5 to 15, so the 20 x 10 scene has 10 units to spare at
    // each side and 5 above and below.
    std::ofstream(dir + "/around.svg") << R"(<svg width="40" height="20" viewBox="-10 -5 40 20"></svg>)";
    // Reaches only to x = -10 + 28 = 18, two units short of the scene's right edge at 20.
    std::ofstream(dir + "/short.svg") << R"(<svg width="28" height="20" viewBox="-10 -5 28 20"></svg>)";
    // Reaches as far as around.svg, but 80 pixels over 40 units make two pixels per unit.
    std::ofstream(dir + "/scaled.svg") << R"(<svg width="80" height="40" viewBox="-10 -5 40 20"></svg>)";
    std::ofstream(dir + "/nobox.svg") << R"(<svg width="40" height="20"></svg>)";
    struct Case {
        const char* line;
        const char* error;  // nullptr: loads
    };
    // Each line declares a name of its own, since the store is shared by all the cases and bgA and
    // bgB are looked up after the loop.
    const Case cases[] = {
        {"background bgA 0 0 none scene.svg around=around.svg", nullptr},
        {"background bgB 0 0 none scene.svg", nullptr},
        {"sprite sprC 0 0 none scene.svg around=around.svg", "around= names one file"},
        {"background bgD 0 0 none scene.svg around=around.svg around=around.svg", "around= names one file"},
        {"background bgE 0 0 none scene.svg around=", "around= names one file"},
        {"background bgF 0 0 none scene.svg around=short.svg", "does not reach round the scene"},
        {"background bgG 0 0 none scene.svg around=scaled.svg", "differ from the viewBox"},
        {"background bgH 0 0 none scene.svg around=nobox.svg", "bad or missing viewBox"},
        {"background bgI 0 0 none scene.svg around=missing.svg", "cannot open"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir + "/manifest" + std::to_string(n++) + ".txt";
        // The unnamed stream is closed at the end of this statement, so the line is on disk before
        // load_manifest opens the file.
        std::ofstream(path) << c.line << "\n";
        std::string err;
        const bool ok = eng::SpriteStore::get().load_manifest(path, err);
        EXPECT_EQ(ok, c.error == nullptr) << c.line << ": " << err;
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << c.line << ": " << err;
            // A refusal has to be a single line: a second message on a line of its own would fail
            // here.
            EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        }
    }
    // Still found after eight more manifests, seven of them refused.
    const eng::Sprite* a = eng::SpriteStore::get().find("bgA");
    ASSERT_NE(a, nullptr);
    // The around= word must not be taken for one more of the sprite's own files.
    EXPECT_EQ(a->files, std::vector<std::string>{"scene.svg"});
    EXPECT_EQ(a->around, "around.svg");
    // These four are around.svg's viewBox as written, so the offset is negative where the
    // surroundings start left of and above the scene.
    EXPECT_EQ(a->around_x, -10);
    EXPECT_EQ(a->around_y, -5);
    EXPECT_EQ(a->around_w, 40);
    EXPECT_EQ(a->around_h, 20);
    EXPECT_FALSE(eng::SpriteStore::get().find("bgB")->has_around());
    std::filesystem::remove_all(dir);
}

// A piece of a picture rasterizes only that rectangle of the file's coordinates, at the size asked.
TEST(Assets, APieceOfAPictureRasterizesItsOwnRectangle) {
    const std::string dir = ::testing::TempDir() + "/grimbeak_piece_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/halves.svg";
    // Red fills x from -10 to 10 and blue 10 to 30, so the colours meet at x = 10.
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="-10 -5 40 20">)"
                           R"(<rect x="-10" y="-5" width="20" height="20" fill="#ff0000"/>)"
                           R"(<rect x="10" y="-5" width="20" height="20" fill="#0000ff"/></svg>)";
    // x, y, w, h are in the file's coordinates, pw and ph in pixels; r and b are what the corners
    // must show, and go unread for the whole picture.
    struct Case { double x, y, w, h; int pw, ph; uint8_t r, b; };
    // The whole at 1:1, then the red half at 1.5 pixels a unit, then a blue piece at 2. The last
    // starts right on the line where the colours meet, so red leaking in would show in its first
    // column.
    const Case cases[] = {{-10, -5, 40, 20, 40, 20, 0, 0}, {-10, -5, 20, 20, 30, 30, 255, 0}, {10, 0, 8, 4, 16, 8, 0, 255}};
    for (const Case& c : cases) {
        std::string err;
        SDL_Surface* s = eng::sdl::rasterize_svg_region(path, c.x, c.y, c.w, c.h, c.pw, c.ph, err);
        ASSERT_NE(s, nullptr) << err;
        EXPECT_EQ(s->w, c.pw);
        EXPECT_EQ(s->h, c.ph);
        SDL_LockSurface(s);
        // Rows lie pitch bytes apart, which may be more than 4 * w.
        auto px = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x; };
        // In the whole picture pixel x shows file x - 10: pixel 2 is -8, in the red, and pixel 37
        // is 27, in the blue.
        if (c.w == 40) {
            EXPECT_EQ(px(2, 10)[0], 255);   // the left half red
            EXPECT_EQ(px(37, 10)[2], 255);  // the right half blue
        } else {
            // The corners are where a rectangle slightly off in place or size shows first, as the
            // other colour or as an alpha below 255.
            for (int y : {0, c.ph - 1})
                for (int x : {0, c.pw - 1}) {
                    EXPECT_EQ(px(x, y)[0], c.r) << x << "," << y;
                    EXPECT_EQ(px(x, y)[2], c.b) << x << "," << y;
                    EXPECT_EQ(px(x, y)[3], 255) << x << "," << y;
                }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
