// The command line read in-process: both spellings of a value, --help and --version, and a
// table of refusals that each give one line and exit status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/command_line.h"

using namespace grimbeak;

namespace {
// Builds an argc/argv pair the way main would get it, with the program name in slot 0. The
// pointers lead into the strings of args, so the name has to be inserted before they are
// collected: inserting afterwards would move the strings and leave the pointers stale. The closing
// null is not counted, so argc for {"--seed", "7"} is 3.
Parsed run(std::vector<std::string> args, Options& o, std::string& text) {
    args.insert(args.begin(), "grimbeak");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return parse_command_line(int(args.size()), argv.data(), o, text);
}
}  // namespace

TEST(CommandLine, BothSpellingsOfAValueReadTheSame) {
    Options a, b;
    std::string t;
    // One value of each kind is given as a separate argument here and after an equals sign below.
    // The flags without a value are the same in both. Streaming t shows the parser's own message
    // if it refuses.
    ASSERT_EQ(run({"--seed", "7", "--room", "rmEagle", "--steps", "30", "--display", "800x600", "--screenshot", "5:x.png",
                   "--headless", "--autoplay", "--draw-size", "1280x720"}, a, t), Parsed::Run) << t;
    ASSERT_EQ(run({"--seed=7", "--room=rmEagle", "--steps=30", "--display=800x600", "--screenshot=5:x.png",
                   "--headless", "--autoplay", "--draw-size=1280x720"}, b, t), Parsed::Run) << t;
    for (const Options* o : {&a, &b}) {
        EXPECT_TRUE(o->seeded);
        EXPECT_EQ(o->seed, 7u);
        EXPECT_EQ(o->room, "rmEagle");
        EXPECT_EQ(o->steps, 30);
        EXPECT_EQ(o->display_w, 800);
        EXPECT_EQ(o->display_h, 600);
        EXPECT_TRUE(o->display_given);
        // The size is kept as a pixel count, not as a width and height: 1280 x 720 gives 921600.
        EXPECT_EQ(o->draw_pixels, 1280L * 720L);
        ASSERT_EQ(o->screenshots.size(), 1u);
        EXPECT_EQ(o->screenshots[0].first, 5);
        EXPECT_TRUE(o->headless && o->autoplay);
    }
}

TEST(CommandLine, NoOptionsOpenTheWindowAtTheDefaults) {
    Options o;
    std::string t;
    ASSERT_EQ(run({}, o, t), Parsed::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.display_given);
    EXPECT_EQ(o.display_w, 1200);
    EXPECT_EQ(o.display_h, 640);
    EXPECT_EQ(o.draw_pixels, 1920L * 1080L);  // the drawing-size cap
}

TEST(CommandLine, HelpDescribesEveryOptionAndVersionNamesTheGame) {
    Options o;
    std::string help, version;
    ASSERT_EQ(run({"--help"}, o, help), Parsed::Exit0);
    for (const char* opt : {"--headless", "--seed", "--room", "--steps", "--until-room", "--save-dir", "--input",
                            "--autoplay", "--trace", "--trace-every", "--screenshot", "--sprite-sheet", "--display", "--draw-size",
                            "--fullscreen", "--log", "--assets", "--help", "--version", "Exit status"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    // The strings are reused for the short spellings, so the exact comparisons also require the
    // parser to replace the text it is handed, not append to it.
    Options o2;
    ASSERT_EQ(run({"-h"}, o2, version), Parsed::Exit0);
    EXPECT_EQ(version, help);
    ASSERT_EQ(run({"--version"}, o2, version), Parsed::Exit0);
    EXPECT_EQ(version, std::string("grimbeak ") + game_version() + "\n");
    ASSERT_EQ(run({"-V"}, o2, help), Parsed::Exit0);
    EXPECT_EQ(help, version);
}

TEST(CommandLine, RefusalsGiveOneLineEach) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each fragment has to appear somewhere in the message. An unknown option is named without its
    // "=1", "-1" is taken as the value of --seed and then refused, and 10x10 and 9000x10 are
    // refused for their size although they are well formed. A stray word is reported even when a
    // valid option comes before it.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed="}, "--seed needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--steps=1e3"}, "--steps needs a whole number"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--room="}, "--room needs a non-empty value"},
        {{"--display=10x10"}, "--display needs WxH"},
        {{"--draw-size=1920"}, "--draw-size needs WxH"},
        {{"--draw-size", "9000x10"}, "--draw-size needs WxH"},
        {{"--screenshot=5"}, "--screenshot needs STEP:FILE.png"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--headless", "stray", "--log"}, "unexpected argument 'stray'"},
        {{"--input=/no/such/file"}, "cannot read input script"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string t;
        std::string all;
        for (const auto& a : c.args) all += a + " ";
        EXPECT_EQ(run(c.args, o, t), Parsed::Exit2) << all;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(t.rfind("grimbeak: ", 0), 0u) << all << t;
        EXPECT_NE(t.find(c.says), std::string::npos) << all << t;
        // The first newline must also be the last character. An empty text would pass this line,
        // since both sides wrap to the same value, but it fails the prefix test above.
        EXPECT_EQ(t.find('\n'), t.size() - 1) << all << t;  // exactly one line
    }
}
