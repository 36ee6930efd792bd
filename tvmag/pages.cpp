// tvmag pages: every page of an article as the viewer shows it, and an
// index.html with each page's picture beside its text (as `site` makes it).
#include <filesystem>
#include <fstream>

#include "tvmag/article_pages.h"
#include "tvmag/tvmag.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

}  // namespace

int pages_main(const Args& args, std::ostream& out, std::ostream& err) {
    std::string drive_dir = ".", article, outdir, lang;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--drive" && i + 1 < args.size()) drive_dir = args[++i];
        else if (args[i] == "-o" && i + 1 < args.size()) outdir = args[++i];
        else if (args[i] == "--lang" && i + 1 < args.size()) lang = args[++i];
        else if (args[i].rfind("-", 0) == 0 || !article.empty()) return bad_usage("pages", err);
        else article = args[i];
    }
    if (article.empty() || outdir.empty() || (!lang.empty() && !valid_lang(lang))) return bad_usage("pages", err);
    std::error_code ec;
    if (!fs::is_regular_file(article, ec) || !std::ifstream(article)) {
        err << "tvmag: cannot read " << article << "\n";
        return 2;
    }
    // The viewer opens the article by its full name, the pictures on the drive.
    const std::string name = fs::absolute(article, ec).string();
    DriveSetup drive = [&](sim::Machine& m) {
        m.drive.set_folder(drive_dir);
        m.drive.on_note = [&](const std::string& s) { err << "tvmag: " << s << "\n"; };
    };

    ArticleRuns runs = run_article(drive, name);
    if (!runs.error.empty()) {
        err << "tvmag: " << article << ": " << runs.error << "\n";
        return 1;
    }
    const int pages = runs.pages;
    fs::create_directories(outdir, ec);
    std::string why;
    if (!write_article_pages(outdir, runs, article_title(runs, fs::path(article).filename().string()), lang, {}, why)) {
        err << "tvmag: " << why << "\n";
        return 1;
    }
    out << article << ": " << pages << (pages == 1 ? " page" : " pages") << " in " << outdir << "\n";
    return 0;
}

}  // namespace tvmag
