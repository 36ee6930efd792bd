// `tvmag site` on a generated issue of 20 articles of 100 lines each (four
// pages each): every article checked, shown page by page and printed by the
// viewer on its own emulated PC, -j as many as the machine has cores.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tvmag/tvmag.h"
#include "viewer/limits.h"

namespace {

namespace fs = std::filesystem;

// The issue in a temporary folder: the demo's pictures, generated articles,
// and a stand-in for the web page (only copied).
fs::path make_issue() {
    fs::path root = fs::temp_directory_path() / ("tvbench-site-" + std::to_string(getpid()));
    fs::create_directories(root / "issue");
    fs::create_directories(root / "web");
    for (const char* p : {kPointerPicture, kScreenPicture})
        fs::copy_file(fs::path(TVIEWTM_DEMO_DIR) / p, root / "issue" / p, fs::copy_options::overwrite_existing);
    for (const char* f : {"index.html", "front.js", "tviewtm.js", "tviewtm.wasm"}) std::ofstream(root / "web" / f) << f;
    for (int a = 1; a <= 20; ++a) {
        char name[32];
        std::snprintf(name, sizeof name, "ART%02d.TXT", a);
        std::ofstream out(root / "issue" / name, std::ios::binary);
        out << "^3Artikel " << a << "\n";
        for (int l = 2; l <= 100; ++l) out << "^" << l % 10 << "Zeile " << l << " des Artikels " << a << ": \x84\x94\x81 \xC4\xC4\xC4\n";
    }
    return root;
}

void site_20_articles(benchmark::State& state) {
    const fs::path root = make_issue();
    const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) {
        std::ostringstream out, err;
        int st = tvmag::site_main({(root / "issue").string(), "-o", (root / "site").string(), "--web",
                                   (root / "web").string(), "-j", jobs},
                                  out, err);
        if (st != 0) state.SkipWithError(err.str().c_str());
    }
    state.counters["jobs"] = std::stod(jobs);
    fs::remove_all(root);
}
BENCHMARK(site_20_articles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
