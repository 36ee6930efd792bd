// tvmag pages: every page of an article as the viewer shows it, and an
// index.html with each page's picture beside its text.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "formats/cp437.h"
#include "formats/png.h"
#include "sim/font_rom.h"
#include "tvmag/tvmag.h"
#include "tvmag/viewer_run.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

std::string html_escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            case '\'': o += "&#39;"; break;
            default: o += c;
        }
    }
    return o;
}

std::string rgb(const sim::Picture& p, uint8_t index) {
    char s[8];
    host::Rgb c = host::dac_rgb(p.dac.data(), index);
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

// The colour the viewer drew character `ch` in at a cell: the pixel under
// any set bit of its glyph. Glyphs without set bits have no colour.
int cell_colour(const sim::Picture& p, int col, int row, uint8_t ch) {
    for (int r = 0; r < 16; ++r) {
        uint8_t bits = sim::kRomFont16[ch * 16 + r];
        for (int j = 0; j < 8; ++j)
            if (bits & (0x80 >> j)) return p.pixels[static_cast<size_t>(row * 16 + r) * p.width + col * 8 + j];
    }
    return -1;
}

// The text area's most common colour: the page's background.
uint8_t backdrop(const sim::Picture& p) {
    std::vector<int> count(256);
    for (size_t i = 0; i < static_cast<size_t>(400) * p.width && i < p.pixels.size(); ++i) ++count[p.pixels[i]];
    int best = 0;
    for (int c = 1; c < 256; ++c)
        if (count[c] > count[best]) best = c;
    return static_cast<uint8_t>(best);
}

// One screen line: the printout's characters up to the 80th, each in the
// colour the screen shows it in.
std::string line_html(const sim::Picture& p, int row, const std::vector<uint8_t>& line) {
    std::string o;
    int open = -1;
    for (size_t col = 0; col < line.size() && col < 80; ++col) {
        uint8_t ch = line[col];
        int c = cell_colour(p, static_cast<int>(col), row, ch);
        if (c >= 0 && c != open) {
            if (open >= 0) o += "</span>";
            o += "<span style=\"color:" + rgb(p, static_cast<uint8_t>(c)) + "\">";
            open = c;
        }
        std::string u;
        host::append_utf8(u, host::kCp437[ch]);
        o += html_escape(u);
    }
    if (open >= 0) o += "</span>";
    return o;
}

std::string page_file(int n) {
    char s[32];
    std::snprintf(s, sizeof s, "page-%02d.png", n);
    return s;
}

}  // namespace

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

int pages_main(const Args& args, std::ostream& out, std::ostream& err) {
    std::string drive_dir = ".", article, outdir;
    bool force = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--drive" && i + 1 < args.size()) drive_dir = args[++i];
        else if (args[i] == "-o" && i + 1 < args.size()) outdir = args[++i];
        else if (args[i] == "--force") force = true;
        else if (args[i].rfind("-", 0) == 0 || !article.empty()) return bad_usage("pages", err);
        else article = args[i];
    }
    if (article.empty() || outdir.empty()) return bad_usage("pages", err);
    return write_pages(drive_dir, article, outdir, force, out, err);
}

int write_pages(const std::string& drive_dir, const std::string& article, const std::string& outdir, bool force,
                std::ostream& out, std::ostream& err) {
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

    ViewerRun printed = print_run(drive, name);
    say_notes(printed);
    if (!printed.ok) {
        err << "tvmag: " << article << ": " << printed.error << "\n";
        return 1;
    }
    const int lines = static_cast<int>(printed.lines.size());
    const int pages = lines == 0 ? 1 : (lines + 24) / 25;
    ViewerRun shown = pages_run(drive, name, pages);
    say_notes(shown);
    if (!shown.ok) {
        err << "tvmag: " << article << ": " << shown.error << "\n";
        return 1;
    }

    fs::create_directories(outdir, ec);
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        html_escape(fs::path(article).filename().string()) +
        "</title>\n<style>\n"
        "body { background: #202020; color: #e0e0e0; font-family: sans-serif; }\n"
        ".page { display: flex; gap: 1.5em; align-items: flex-start; margin: 1em 0 2em; }\n"
        ".page img { width: 640px; height: 480px; image-rendering: pixelated; flex: none; }\n"
        ".page pre { margin: 0; padding: 0.5em; font-family: 'DejaVu Sans Mono', monospace; font-size: 14px;"
        " line-height: 1.15; white-space: pre; }\n"
        "</style>\n</head>\n<body>\n<h1>" +
        html_escape(fs::path(article).filename().string()) + "</h1>\n";
    for (int p = 0; p < pages; ++p) {
        std::string file = page_file(p + 1);
        std::string why;
        const sim::Picture& pic = shown.shots[static_cast<size_t>(p)];
        if (!host::write_png((fs::path(outdir) / file).string(), pic, why)) {
            err << "tvmag: " << why << "\n";
            return 1;
        }
        std::string n = std::to_string(p + 1);
        html += "<section class=\"page\" id=\"page-" + n + "\">\n<img src=\"" + file + "\" alt=\"page " + n + " of " +
                std::to_string(pages) + " as the viewer shows it\">\n<pre style=\"background:" +
                rgb(pic, backdrop(pic)) + "\">";
        for (int row = 0; row < 25 && p * 25 + row < lines; ++row)
            html += line_html(pic, row, printed.lines[static_cast<size_t>(p * 25 + row)]) + "\n";
        html += "</pre>\n</section>\n";
    }
    html += "</body>\n</html>\n";
    std::ofstream f(fs::path(outdir) / "index.html", std::ios::binary);
    f << html;
    if (!f.flush()) {
        err << "tvmag: cannot write " << (fs::path(outdir) / "index.html").string() << "\n";
        return 1;
    }
    // Page files of an earlier run that this one did not write.
    for (const auto& e : fs::directory_iterator(outdir, ec)) {
        std::string old = e.path().filename().string();
        size_t digits = old.size() - std::min<size_t>(old.size(), 9);  // "page-" N ".png"
        if (old.size() < 11 || old.size() > 15 || old.rfind("page-", 0) != 0 || old.substr(5 + digits) != ".png" ||
            old.find_first_not_of("0123456789", 5) != 5 + digits)
            continue;
        int n = std::stoi(old.substr(5, digits));
        if (old == page_file(n) && n > pages)
            fs::remove(e.path(), ec);
    }
    out << article << ": " << pages << (pages == 1 ? " page" : " pages") << " in " << outdir << "\n";
    return 0;
}

}  // namespace tvmag
