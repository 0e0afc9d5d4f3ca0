// Writes every game sound to a WAV file and prints its length, peak and loudness.
//   render_music [OUT_DIR]      (default: the current directory)
//   render_music --peaks        prints menus/music_peaks.cpp: the sounds' raw peaks
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/synth.h"
#include "menus/music_data.h"

namespace {
// Writes C++ source to stdout, one table row per sound in the order of game_sound_names(). No WAV
// is written in this mode, and the messages around the loop form the rest of that source, so any
// other print to stdout here would end up in it.
int print_peaks() {
    std::printf("// The sounds' raw peaks, so that a sound can play before all of it is made. Made by\n"
                "// `render_music --peaks`: run it again after changing a track's notes (a test says when).\n"
                "#include \"menus/music_data.h\"\n\nnamespace grimbeak {\n\nconst TrackPeak kTrackPeaks[] = {\n");
    size_t count = 0;
    for (const auto& name : grimbeak::game_sound_names()) {
        const std::string_view text = grimbeak::game_sound_source(name);
        const float peak = eng::synth::raw_peak(eng::synth::parse(text, name));
        // %a prints the float in hexadecimal, so the compiled literal has exactly the measured
        // value: 0.5 comes out as 0x1p-1f.
        std::printf("    {\"%s\", 0x%016llxull, %af},\n", name.c_str(),
                    static_cast<unsigned long long>(grimbeak::song_text_hash(text)), double(peak));
        ++count;
    }
    std::printf("};\nconst size_t kTrackPeakCount = %zu;\n\n}  // namespace grimbeak\n", count);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--peaks") return print_peaks();
    std::string dir = argc > 1 ? argv[1] : ".";
    auto t0 = std::chrono::steady_clock::now();
    auto sounds = grimbeak::render_game_sounds();
    // Taken before the loop, so the time reported at the end leaves out measuring and writing the
    // files.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    int failures = 0;
    for (const auto& name : grimbeak::game_sound_names()) {
        const eng::Pcm& p = sounds.at(name);
        double sum = 0;
        int peak = 0;
        for (int16_t s : p.samples) {
            sum += double(s) * s;
            // Widened to int first, as -32768 has no positive int16_t counterpart; its 32768 reads
            // as 0 dBFS.
            peak = std::max(peak, std::abs(int(s)));
        }
        double rms = p.samples.empty() ? 0 : std::sqrt(sum / double(p.samples.size())) / 32768.0;
        std::string path = dir + "/" + name + ".wav";
        bool ok = eng::write_wav(path, p);
        // A failed write does not stop the loop; it only turns the exit status to 1.
        failures += !ok;
        // The floors keep log10 away from zero: a silent sound shows a peak of -90.31 and an rms
        // of -180.00.
        std::printf("%-14s %6.2f s  peak %6.2f dBFS  rms %6.2f dBFS  %s%s\n", name.c_str(), p.seconds(),
                    20 * std::log10(std::max(1, peak) / 32768.0), 20 * std::log10(std::max(1e-9, rms)),
                    grimbeak::game_sound_loops(name) ? "loop " : "", ok ? path.c_str() : "(write failed)");
    }
    std::printf("rendered in %.0f ms\n", ms);
    return failures ? 1 : 0;
}
