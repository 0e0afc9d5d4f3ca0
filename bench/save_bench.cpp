// Save-file figures: reading takes time in proportion to the file, up to the 64 MiB limit, and a
// big file that has not changed is read once. Run: build/grimbeak_bench --benchmark_filter=Ini
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ini.h"

namespace {

// A save file of about `bytes`: the thirteen keys, then extra keys of another program's.
std::string big_save(size_t bytes) {
    std::string s = "[scores]\ncutscene=1\ntutorial=0\nmusic=1\neagle=120\n";
    s.reserve(bytes + 64);
    for (long i = 0;; ++i) {
        const std::string line = "extra_key_" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
        if (s.size() + line.size() > bytes) break;
        s += line;
    }
    return s;
}

void BM_IniParse(benchmark::State& st) {
    const std::string text = big_save(size_t(st.range(0)));
    for (auto _ : st) {
        eng::IniFile f;
        f.parse(text);
        benchmark::DoNotOptimize(f.read_real("scores", "eagle", 0));
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(text.size()));
}
// 1.9 MB is 200,000 keys; 64 MiB is the largest file read
BENCHMARK(BM_IniParse)->Arg(1 << 16)->Arg(1900000)->Arg(16 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// Opening a 64 MiB file: the first open reads it, every later one finds it unchanged.
void BM_IniOpenUnchanged64MiB(benchmark::State& st) {
    char tmpl[] = "/tmp/grimbeak_bench_save.XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const std::string path = dir + "/Grimbeak.ini";
    std::ofstream(path, std::ios::binary) << big_save(size_t(64) << 20);
    const auto t0 = std::chrono::steady_clock::now();
    {
        eng::IniFile f;
        f.open(path);
        f.close();
    }
    st.counters["first_open_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (auto _ : st) {
        eng::IniFile f;
        f.open(path);
        benchmark::DoNotOptimize(f.read_real("scores", "eagle", 0));
        f.close();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IniOpenUnchanged64MiB)->Unit(benchmark::kMicrosecond);

}  // namespace
