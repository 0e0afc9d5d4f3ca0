// The background-work seam (threads, or inline for platforms without them) and the sound made
// on demand through it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <thread>

#include "engine/sdl/audio.h"
#include "engine/tasks.h"

namespace {

TEST(Tasks, InlineWorkWaitsForPollAndHandsOverInOrder) {
    auto t = eng::make_inline_tasks();
    EXPECT_FALSE(t->threaded());
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i)
        t->post([&log, i] { log.push_back("work" + std::to_string(i)); },
                [&log, i] { log.push_back("done" + std::to_string(i)); });
    EXPECT_TRUE(log.empty());  // nothing runs inside post
    EXPECT_EQ(t->pending(), 3);
    t->poll(0);  // a zero budget still moves one piece on
    EXPECT_EQ(log, (std::vector<std::string>{"work0", "done0"}));
    t->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"work0", "done0", "work1", "done1", "work2", "done2"}));
    EXPECT_EQ(t->pending(), 0);
}

TEST(Tasks, ThreadedWorkRunsAwayAndHandsOverOnTheCallingThread) {
    auto t = eng::make_thread_tasks(3);
    const auto main_id = std::this_thread::get_id();
    std::atomic<int> off_main{0};
    std::vector<int> done;
    bool done_on_main = true;
    for (int i = 0; i < 20; ++i)
        t->post([&] { off_main += std::this_thread::get_id() != main_id; },
                [&, i] {
                    done.push_back(i);
                    done_on_main = done_on_main && std::this_thread::get_id() == main_id;
                });
    t->finish();
    EXPECT_EQ(off_main.load(), 20);
    EXPECT_EQ(done.size(), 20u);
    EXPECT_TRUE(done_on_main);
    EXPECT_EQ(t->pending(), 0);
    // poll hands over what has finished, and never blocks on what has not
    std::atomic<bool> release{false};
    bool handed = false;
    t->post([&] { while (!release) std::this_thread::yield(); }, [&] { handed = true; });
    t->poll(1);
    EXPECT_FALSE(handed);
    release = true;
    for (int i = 0; i < 2000 && !handed; ++i) {
        t->poll(1);
        if (!handed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(handed);
}

// Tracks are made when first played and only `keep_tracks` are held; effects are made at once.
TEST(Tasks, SoundMadeOnDemandKeepsAFewTracks) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto tasks = eng::make_inline_tasks();
    eng::sdl::SdlAudio audio({});
    std::map<std::string, int> made;
    eng::sdl::SdlAudio::Maker m;
    m.lengths = {{"t1", 2.0}, {"t2", 2.0}, {"t3", 2.0}, {"fx", 0.1}};
    m.tracks = {"t1", "t2", "t3"};
    m.keep_tracks = 2;
    m.make = [&made](const std::string& name) {
        ++made[name];
        eng::sdl::Sound snd;  // a quiet hum of the sound's length
        snd.samples.resize(size_t((name == "fx" ? 0.1 : 2.0) * snd.rate) * 2);
        for (size_t i = 0; i < snd.samples.size(); ++i) snd.samples[i] = int16_t((i / 2) % 100 < 50 ? 800 : -800);
        return snd;
    };
    audio.set_maker(m, *tasks);
    EXPECT_EQ(tasks->pending(), 1);  // the effect, at once
    tasks->finish();
    EXPECT_EQ(made, (std::map<std::string, int>{{"fx", 1}}));

    audio.play_music("t1", true);
    EXPECT_TRUE(audio.is_playing("t1"));  // heard as playing while it is being made
    tasks->finish();
    EXPECT_TRUE(audio.is_playing("t1"));
    audio.play_music("t2", true);
    tasks->finish();
    audio.play_music("t3", true);
    tasks->finish();
    EXPECT_EQ(audio.held().sounds, 3);  // fx, t2 and t3: t1 was played longest ago
    audio.play_music("t2", true);       // held: not made again
    audio.play_music("t1", true);
    tasks->finish();
    EXPECT_EQ(made, (std::map<std::string, int>{{"fx", 1}, {"t1", 2}, {"t2", 1}, {"t3", 1}}));
    EXPECT_EQ(audio.held().sounds, 3);  // fx, t2 and t1
    EXPECT_TRUE(audio.is_playing("t1"));
    EXPECT_FALSE(audio.is_playing("t3"));
}

}  // namespace
