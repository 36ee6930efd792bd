// tvmag pages: every page of an article as the viewer shows it, and an
// index.html with each page's picture beside its text (as `site` makes it).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tvmag/article_pages.h"
#include "tvmag/tvmag.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

// At least two digits: page 3 is page-03.png, page 123 is page-123.png.
std::string page_file(int n) {
    char s[32];
    std::snprintf(s, sizeof s, "page-%02d.png", n);
    return s;
}

}  // namespace

// Prints every error finding even with force, then allows the write when there are none or force
// is set; the refusal message appears only when it blocks.
bool errors_allow(const std::vector<Finding>& found, const std::string& article, bool force, std::ostream& err) {
    int errors = 0;
    for (const auto& f : found)
        if (f.kind == Finding::Error) {
            err << format(f) << "\n";
            ++errors;
        }
    if (errors > 0 && !force)
        err << "tvmag: " << article << ": " << plural(errors, "error", "errors")
            << " (see `tvmag check`): nothing written; --force writes it all the same\n";
    return errors == 0 || force;
}

// -o is required and --lang, when given, must pass valid_lang; the drive folder defaults to the
// current one.
int pages_main(const Args& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    if (!parse_args("pages", args, p, err)) return 2;
    if (args.empty()) return bad_usage("pages", err);
    if (p.operands.size() != 1)
        return bad_usage("pages", err, p.operands.empty() ? "no ARTICLE given" : "one ARTICLE at a time");
    const std::string outdir = p.get("-o"), lang = p.get("--lang");
    if (outdir.empty()) return bad_usage("pages", err, "-o OUTDIR is missing: the folder to write the pages into");
    if (p.has("--lang") && !valid_lang(lang))
        return bad_usage("pages", err, "--lang " + lang + " is not a language tag (like de or de-AT)");
    return write_pages(p.get("--drive", "."), p.operands[0], outdir, p.has("--force"), out, err, lang);
}

// Checks pictures and article, runs the article in the viewer, writes its pages, then removes
// older page files; returns 2 for an unreadable article, 1 for missing pictures, errors without
// force, a failed run or a failed write.
int write_pages(const std::string& drive_dir, const std::string& article, const std::string& outdir, bool force,
                std::ostream& out, std::ostream& err, const std::string& lang) {
    std::error_code ec;
    std::vector<uint8_t> bytes;
    if (!fs::is_regular_file(article, ec) || !read_file(article, bytes)) {
        err << "tvmag: cannot read " << article << "\n";
        return 2;
    }
    Pictures pics = check_pictures(drive_dir);  // its drive notes come again from the viewer's runs
    std::vector<Finding> found = pics.findings;
    ArticleReport rep = check_article(article, bytes, pics.have_backdrop ? &pics.backdrop : nullptr);
    found.insert(found.end(), rep.findings.begin(), rep.findings.end());
    // Missing pictures stop it even with --force, before the article's errors are weighed.
    if (pics.missing) {
        for (const auto& f : pics.findings)
            if (f.kind == Finding::Error) err << format(f) << "\n";
        err << "tvmag: " << article << ": the viewer cannot start without its pictures: nothing written\n";
        return 1;
    }
    if (!errors_allow(found, article, force, err)) return 1;
    // The viewer opens the article by its full name, the pictures on the drive.
    const std::string name = fs::absolute(article, ec).string();
    DriveSetup drive = [&](sim::Machine& m) {
        m.drive.set_folder(drive_dir);
    };
    auto say_notes = [&](const ViewerRun& r) {
        for (const std::string& n : r.notes) err << "tvmag: " << n << "\n";
    };

    // The run's notes are shown before its error is checked, so they appear even when it fails.
    ArticleRuns runs = run_article(drive, name, rep);
    say_notes(runs.viewer);
    if (!runs.error.empty()) {
        err << "tvmag: " << article << ": " << runs.error << "\n";
        return 1;
    }
    const int pages = runs.pages;
    // Its error is left in ec unchecked; the write below is what decides success.
    fs::create_directories(outdir, ec);
    std::string why;
    if (!write_article_pages(outdir, runs, article_title(runs, fs::path(article).filename().string()), lang, {}, why)) {
        err << "tvmag: " << why << "\n";
        return 1;
    }
    // Page files of an earlier run that this one did not write.
    for (const auto& e : fs::directory_iterator(outdir, ec)) {
        std::string old = e.path().filename().string();
        // Accepted names of 11 to 15 characters are "page-", 2 to 6 digits and ".png"; digits is
        // the length minus those 9, so page-07.png has 2.
        size_t digits = old.size() - std::min<size_t>(old.size(), 9);  // "page-" N ".png"
        if (old.size() < 11 || old.size() > 15 || old.rfind("page-", 0) != 0 || old.substr(5 + digits) != ".png" ||
            old.find_first_not_of("0123456789", 5) != 5 + digits)
            continue;
        int n = std::stoi(old.substr(5, digits));
        // Comparing with page_file(n) skips other spellings such as page-007.png; only numbers
        // above this run's page count are removed.
        if (old == page_file(n) && n > pages)
            fs::remove(e.path(), ec);
    }
    out << article << ": " << pages << (pages == 1 ? " page" : " pages") << " in " << outdir << "\n";
    return 0;
}

}  // namespace tvmag
