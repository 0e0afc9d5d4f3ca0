// The art: every sprite the game refers to is in a manifest, and every frame rasterizes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/sdl/frontend.h"
#include "engine/sdl/svg.h"
#include "engine/sprite.h"
#include "game/game.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

namespace {

TEST(Assets, EverySpriteTheGameUsesIsDrawnAndLoads) {
    gt::load_game();
    std::string err;
    EXPECT_TRUE(grimbeak::check_art(err)) << err;
    EXPECT_TRUE(eng::sdl::validate_sprites(err)) << err;
}

// Every pose of a contestant stands on its origin line: when the movement step swaps one pose
// for another, a pose whose feet reached lower would sink the contestant into the ground.
TEST(Assets, EveryContestantPoseHasItsFeetOnTheBottomRow) {
    gt::load_game();
    // spr + contestant + pose, nothing before or after (matched by hand: GCC 12 warns inside
    // std::regex in an optimized sanitized build)
    const std::vector<std::string> who = {"Chicken", "Eagle", "Shark", "Camel", "Penguin", "Kanga",
                                          "Elephant", "Panda", "Monkey", "Bull", "Lion"};
    const std::set<std::string> poses = {"Stand", "StandOpen", "WalkL", "WalkR", "OpenL", "OpenR",
                                         "Jump", "JumpOpen", "JumpL", "JumpR", "JumpOpenL", "JumpOpenR",
                                         "Crouch", "CrouchOpen", "Duck", "DuckOpen"};
    const auto is_pose = [&](const std::string& n) {
        for (const std::string& w : who)
            if (n.rfind("spr" + w, 0) == 0 && poses.count(n.substr(3 + w.size()))) return true;
        return false;
    };
    int checked = 0;
    for (const auto& n : eng::SpriteStore::get().names()) {
        if (!is_pose(n)) continue;
        const eng::Sprite* s = eng::SpriteStore::get().find(n);
        EXPECT_EQ(s->origin_y, s->height) << n;
        EXPECT_EQ(s->mask(0).bottom, s->height - 1) << n;
        ++checked;
    }
    EXPECT_GT(checked, 100);  // the poses were found at all
}

TEST(Assets, ABrokenManifestNamesTheProblem) {
    const std::string dir = fx::scratch_dir("bad_manifest");
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir + "/manifest.txt") << "sprite sprNowhere 0 0 precise nowhere_0.svg\n";
    }
    std::string err;
    EXPECT_FALSE(eng::SpriteStore::get().load_manifest(dir + "/manifest.txt", err));
    EXPECT_NE(err.find("sprNowhere"), std::string::npos) << err;
    EXPECT_EQ(eng::SpriteStore::get().find("sprNowhere"), nullptr);
}

// The size of an SVG comes from its width and height, else its view box; a size that is not a
// number from 1 to 8192 pixels (out of range, infinite, NaN, negative) is refused like any damaged file.
TEST(Assets, SvgSizesAreReadAndOutOfRangeOnesRefused) {
    struct Case {
        const char* attrs;
        int w, h;  // 0: refused
    };
    const Case cases[] = {
        {R"(width="20" height="10")", 20, 10},
        {R"(width = "20.4"  height="9.6px" viewBox="0 0 50 50")", 20, 10},
        {R"(viewBox="0 0 33 44")", 33, 44},
        {R"(width="100%" height="100%" viewBox="0 0 64 32")", 64, 32},
        {"\n\twidth=\"12\"\theight=\"7\"", 12, 7},
        {R"(stroke-width="3" viewBox="0 0 8 8")", 8, 8},
        {R"(width="8192" height="1")", 8192, 1},
        {R"(width="1e30" height="10")", 0, 0},
        {R"(width="10" height="nan")", 0, 0},
        {R"(width="inf" height="10")", 0, 0},
        {R"(width="-5" height="10")", 0, 0},
        {R"(width="0" height="10")", 0, 0},
        {R"(width="8193" height="10")", 0, 0},
        {R"(viewBox="0 0 1e30 10")", 0, 0},
        {R"(viewBox="0 0 -1e30 10")", 0, 0},
        {R"(viewBox="0 0 20 -3")", 0, 0},
        {R"(viewBox="0 0 nan 10")", 0, 0},
        {R"(viewBox="0 0 20")", 0, 0},
        {R"(xmlns="http://www.w3.org/2000/svg")", 0, 0},
    };
    const std::string dir = fx::scratch_dir("svg_sizes");
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir + "/f" + std::to_string(n++) + ".svg";
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<svg " << c.attrs << "><rect width=\"4\" height=\"4\"/></svg>\n";
        int w = -1, h = -1;
        std::string err;
        bool ok = eng::svg_size(path, w, h, err);
        EXPECT_EQ(ok, c.w > 0) << c.attrs << ": " << err;
        if (c.w > 0 && ok) {
            EXPECT_EQ(w, c.w) << c.attrs;
            EXPECT_EQ(h, c.h) << c.attrs;
        }
        if (!ok) {
            EXPECT_NE(err.find(path), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        }
    }
    // in a manifest, the one-line error names the sprite and the file
    std::ofstream(dir + "/huge.svg") << R"(<svg width="1e30" height="1e30"></svg>)";
    std::ofstream(dir + "/manifest.txt") << "sprite sprHuge 0 0 precise huge.svg\n";
    std::string err;
    EXPECT_FALSE(eng::SpriteStore::get().load_manifest(dir + "/manifest.txt", err));
    EXPECT_EQ(err, "sprite sprHuge: " + dir + "/huge.svg: bad size");
    EXPECT_EQ(eng::SpriteStore::get().find("sprHuge"), nullptr);
}

}  // namespace

namespace {

// Art that is not one whole, well-formed SVG within the size limits is refused with one line
// naming the file; a pipe in a file's place is refused without hanging on it.
TEST(Assets, ArtThatIsCutShortMalformedOutOfBoundsOrNotAFileIsRefused) {
    const std::string dir = ::testing::TempDir() + "/grimbeak_bad_art_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string good =
        R"(<?xml version="1.0"?><!-- a wing --><svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
        R"(<g id="w"><path d="M0 0 L40 20" stroke='#000'/><text>a &amp; b</text></g><![CDATA[ <not a tag> ]]></svg>)"
        "\n<!-- done -->\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // nullptr: loads
    };
    const std::vector<Case> cases = {
        {"good", good, nullptr},
        {"cut_short", good.substr(0, good.find("</g>")), "is never closed"},
        {"cut_in_a_tag", good.substr(0, good.find("stroke=") + 3), "not a whole SVG file"},
        {"cut_in_a_value", good.substr(0, good.find("stroke=") + 9), "not a whole SVG file"},
        {"cut_in_a_comment", good.substr(0, good.size() - 6), "comment is not closed"},
        {"wrong_close", R"(<svg width="4" height="4"><g></svg></g>)", "closes nothing open"},
        {"unquoted", R"(<svg width=4 height="4"></svg>)", "unquoted attribute"},
        {"text_after", R"(<svg width="4" height="4"></svg>junk)", "after the end"},
        {"not_svg_root", R"(<html width="4" height="4"><svg width="4" height="4"></svg></html>)", "not <svg>"},
        {"huge_view_box", R"(<svg width="40" height="20" viewBox="0 0 1e30 1e30"></svg>)", "bad viewBox"},
        {"nan_view_box", R"(<svg width="40" height="20" viewBox="0 0 nan 20"></svg>)", "bad viewBox"},
        {"far_view_box", R"(<svg width="40" height="20" viewBox="1e9 0 40 20"></svg>)", "bad viewBox"},
        {"too_large", "<svg width=\"4\" height=\"4\">" + std::string(size_t(9) << 20, ' ') + "</svg>", "is larger than"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/" + c.name + ".svg", std::ios::binary) << c.text;
        std::ofstream(dir + "/" + c.name + ".txt") << "sprite sprBad_" << c.name << " 0 0 precise " << c.name << ".svg\n";
        std::string err;
        const bool ok = eng::SpriteStore::get().load_manifest(dir + "/" + c.name + ".txt", err);
        EXPECT_EQ(ok, c.error == nullptr) << c.name << ": " << err;
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": " << err;
            EXPECT_NE(err.find(dir + "/" + c.name + ".svg"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        }
    }
    // a pipe (no writer ever comes) and a folder where art files should be
    ASSERT_EQ(::mkfifo((dir + "/pipe.svg").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder.svg");
    std::ofstream(dir + "/pipe.txt") << "sprite sprPipe 0 0 precise pipe.svg\n";
    std::ofstream(dir + "/folder.txt") << "sprite sprFolder 0 0 precise folder.svg\n";
    for (const char* m : {"pipe", "folder"}) {
        std::string err;
        EXPECT_FALSE(eng::SpriteStore::get().load_manifest(dir + "/" + m + ".txt", err)) << m;
        EXPECT_NE(err.find(std::string(m) + ".svg"), std::string::npos) << err;
    }
    // a manifest that is a pipe is refused the same way
    ASSERT_EQ(::mkfifo((dir + "/manifest.txt").c_str(), 0600), 0);
    std::string err;
    EXPECT_FALSE(eng::SpriteStore::get().load_manifest(dir + "/manifest.txt", err));
    EXPECT_NE(err.find("not a plain file"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

}  // namespace
