/*
 * Turns a viewer run of an article into a web page. run_article runs the viewer to show and print
 * every page, and article_title takes the first printed line holding letters or digits.
 * write_article_pages then writes each page's screenshot as a PNG and builds index.html with each
 * image beside its printed text. Text colours are read from the screenshot pixels under the glyph
 * bits. They are kept only where they reach contrast 4.5 against the page's most common colour;
 * otherwise the text falls back to white or black.
 */
#include "tvmag/article_pages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "formats/contents.h"
#include "formats/cp437.h"
#include "formats/png.h"
#include "formats/rgb.h"
#include "formats/write_file.h"
#include "sim/font_rom.h"
#include "tvmag/article_model.h"
#include "tvmag/tvmag.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

// Turns palette entry i of the screenshot into a #rrggbb string through dac_rgb.
std::string css(const sim::Picture& p, uint8_t i) {
    const host::Rgb c = host::dac_rgb(p.dac.data(), i);
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

// The screen's palette, for the contrast of its colours (WCAG, as `check`).
Backdrop palette_of(const sim::Picture& p) {
    Backdrop b;
    std::copy(p.dac.begin(), p.dac.begin() + 768, b.dac.begin());
    return b;
}
constexpr double kReadable = 4.5;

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
    // Only the first 400 rows are counted, which keeps the buttons out. Because only a strictly
    // larger count wins, a tie goes to the lower entry.
    std::vector<int> count(256);
    for (size_t i = 0; i < static_cast<size_t>(400) * p.width && i < p.pixels.size(); ++i) ++count[p.pixels[i]];
    int best = 0;
    for (int c = 1; c < 256; ++c)
        if (count[c] > count[best]) best = c;
    return static_cast<uint8_t>(best);
}

// One screen line: the printout's characters up to the 80th, each in the
// colour the screen shows it in where that reads against `back`, else in
// the text's own colour.
std::string line_html(const sim::Picture& p, const Backdrop& pal, int row, const std::vector<uint8_t>& line, uint8_t back) {
    std::string o;
    // open is the colour of the span in force: -1 before any coloured character, 256 for the pre's
    // own colour with no span, or a palette entry.
    int open = -1;
    for (size_t col = 0; col < line.size() && col < 80; ++col) {
        uint8_t ch = line[col];
        int c = cell_colour(p, static_cast<int>(col), row, ch);
        // An unreadable colour becomes 256, so the character falls back to the pre's own colour
        // instead of getting a span. A -1 (blank glyph) changes nothing, so spaces stay inside the
        // current span. For example, "AB" in entry 7 followed by an unreadable "C" gives one span
        // around AB, then a bare C.
        if (c >= 0 && contrast(pal, static_cast<uint8_t>(c), back) < kReadable) c = 256;
        if (c >= 0 && c != open) {
            if (open >= 0 && open < 256) o += "</span>";
            if (c < 256) o += "<span style=\"color:" + css(p, static_cast<uint8_t>(c)) + "\">";
            open = c;
        }
        std::string u;
        // The CP437 byte is mapped to its Unicode character, encoded as UTF-8, and then escaped.
        host::append_utf8(u, host::kCp437[ch]);
        o += html_escape(u);
    }
    if (open >= 0 && open < 256) o += "</span>";
    return o;
}

// Each empty link is left out of the list.
std::string nav(const PageLinks& l, const char* label) {
    std::string o = std::string("<nav aria-label=\"") + label + "\"><ul>";
    if (!l.prev.empty()) o += "<li><a rel=\"prev\" href=\"" + html_escape(l.prev) + "\">Previous article</a></li>";
    if (!l.contents.empty()) o += "<li><a href=\"" + html_escape(l.contents) + "\">Contents</a></li>";
    if (!l.next.empty()) o += "<li><a rel=\"next\" href=\"" + html_escape(l.next) + "\">Next article</a></li>";
    return o + "</ul></nav>\n";
}

}  // namespace

// Escapes the five characters that matter in both text and quoted attribute values.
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

bool valid_lang(const std::string& lang) { return host::valid_lang_tag(lang); }

// The lang attribute is dropped when lang is empty, and the title is escaped. The stylesheet is
// the same for every page.
std::string html_head(const std::string& title, const std::string& lang) {
    return "<!DOCTYPE html>\n<html" + (lang.empty() ? std::string() : " lang=\"" + html_escape(lang) + "\"") +
           ">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"tvmag\">\n<title>" +
           html_escape(title) +
           "</title>\n<style>\n"
           "body { margin: 0 auto; max-width: 84rem; padding: 0 1rem 2rem; background: #1c1c1c; color: #e8e8e8;"
           " font: 1rem/1.5 system-ui, sans-serif; }\n"
           "a { color: #9cd0ff; }\n"
           "nav ul, .links { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: .2rem 1.2rem; }\n"
           // The screen beside its text where both fit, else the text below; a
           // line wraps only where the window is narrower than 80 columns.
           ".page { display: flex; flex-wrap: wrap; gap: 1rem; align-items: flex-start; }\n"
           ".page img { flex: 1 1 480px; min-width: 0; max-width: 640px; height: auto; image-rendering: pixelated; }\n"
           ".page pre { flex: 0 0 auto; max-width: 100%; box-sizing: border-box; margin: 0; padding: .5rem;"
           " font: .875rem/1.2 'DejaVu Sans Mono', monospace; white-space: pre-wrap; overflow-wrap: anywhere; }\n"
           ".toc { padding-left: 1.5rem; }\n.toc li { margin-bottom: 1.2rem; }\n"
           ".toc h2 { font-size: 1.2rem; margin: 0; }\n.toc p { margin: .2rem 0; }\n"
           ":target { outline: 2px solid #9cd0ff; outline-offset: .4rem; }\n"
           ".vh { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0);"
           " white-space: nowrap; }\n"
           "</style>\n</head>\n<body>\n";
}

ArticleRuns run_article(const DriveSetup& drive, const std::string& article, const ArticleReport& checked) {
    const int slots = checked.slots;
    ArticleRuns a;
    a.file_lines = checked.lines;
    // The page count comes from the slot count found by the earlier check, and the viewer is run
    // for exactly that many pages.
    a.pages = article::page_count(slots);
    a.viewer = show_and_print_run(drive, article, a.pages);
    if (!a.viewer.ok) {
        a.error = a.viewer.error;
        return a;
    }
    a.lines = static_cast<int>(a.viewer.lines.size());
    // A line count that differs from the slots is reported in error, but the runs are still
    // returned.
    if (a.lines != slots)
        a.error = "the viewer printed " + plural(a.lines, "line", "lines") + " where " + std::to_string(slots) +
                  " were expected";
    return a;
}

std::string article_title(const ArticleRuns& runs, const std::string& fallback) {
    // Blanks and box drawing around a heading are its frame, not its words.
    auto frame = [](uint8_t c) { return c == ' ' || c == '\t' || c == 0xFF || (c >= 0xB0 && c <= 0xDF); };
    for (const auto& line : runs.viewer.lines) {
        size_t a = 0, b = line.size();
        while (a < b && frame(line[a])) ++a;
        while (b > a && frame(line[b - 1])) --b;
        std::vector<uint8_t> words;
        bool text = false;
        for (size_t i = a; i < b; ++i) {
            uint8_t c = line[i];
            // Digits, ASCII letters, and bytes 80h to A5h (CP437's accented letters) count as
            // words. Box drawing inside the trimmed range is kept in the title.
            text |= (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= 0x80 && c <= 0xA5);
            if (c == ' ' && !words.empty() && words.back() == ' ') continue;  // one blank between words
            words.push_back(c);
        }
        // The first line with any such character becomes the title, with runs of blanks reduced to
        // one; a page of frames alone gives the fallback.
        if (text) return host::cp437_to_utf8(words.data(), words.size());
    }
    return fallback;
}

// Stops at the first PNG that cannot be written, leaving earlier files in place. shots.at() throws
// if the viewer returned fewer shots than pages.
bool write_article_pages(const std::string& dir, const ArticleRuns& runs, const std::string& title,
                         const std::string& lang, const PageLinks& links, std::string& error) {
    const int pages = runs.pages;
    std::string html = html_head(title, lang) + "<header>\n";
    if (!links.contents.empty() || !links.prev.empty() || !links.next.empty()) html += nav(links, "Articles");
    html += "<h1>" + html_escape(title) + "</h1>\n<ul class=\"links\">";
    html += "<li>" + lines_and_slots(runs.file_lines, runs.lines) + ", " + plural(pages, "page", "pages") + "</li>";
    if (!links.read.empty()) html += "<li><a href=\"" + html_escape(links.read) + "\">Read in the viewer</a></li>";
    if (!links.pdf.empty()) html += "<li><a href=\"" + html_escape(links.pdf) + "\">Printout (PDF)</a></li>";
    if (!links.text.empty()) html += "<li><a href=\"" + html_escape(links.text) + "\">Printout (text)</a></li>";
    html += "</ul>\n</header>\n<main>\n";
    for (int p = 0; p < pages; ++p) {
        char file[32];
        // Two-digit names, for example page-03.png for p = 2.
        std::snprintf(file, sizeof file, "page-%02d.png", p + 1);
        const sim::Picture& pic = runs.viewer.shots.at(static_cast<size_t>(p));
        if (!host::write_png((fs::path(dir) / file).string(), pic, error)) return false;
        const uint8_t back = backdrop(pic);
        const Backdrop palette = palette_of(pic);
        // The text's own colour (entry 1 white, entry 2 black, on entry 0): white or black, whichever reads better.
        Backdrop bw;
        std::copy(pic.dac.begin() + 3 * back, pic.dac.begin() + 3 * back + 3, bw.dac.begin());
        std::fill(bw.dac.begin() + 3, bw.dac.begin() + 6, 63);
        // Ties go to white.
        const char* fore = contrast(bw, 1, 0) >= contrast(bw, 2, 0) ? "#ffffff" : "#000000";
        const std::string n = std::to_string(p + 1);
        html += "<section id=\"page-" + n + "\" aria-labelledby=\"h-page-" + n + "\">\n<h2 id=\"h-page-" + n +
                "\">Page " + n + " of " + std::to_string(pages) + "</h2>\n<div class=\"page\">\n<img src=\"" + file +
                "\" width=\"640\" height=\"480\" alt=\"Page " + n +
                " as the viewer shows it; its text follows.\">\n<pre style=\"background:" + css(pic, back) +
                ";color:" + fore + "\">";
        // Page p shows lines p * kPageLines onward and stops at runs.lines, so the last page can
        // be short. row is also the screen row that cell_colour reads from.
        for (int row = 0; row < kPageLines && p * kPageLines + row < runs.lines; ++row)
            html += line_html(pic, palette, row, runs.viewer.lines[static_cast<size_t>(p * kPageLines + row)], back) + "\n";
        html += "</pre>\n</div>\n</section>\n";
    }
    html += "</main>\n";
    if (!links.contents.empty() || !links.prev.empty() || !links.next.empty())
        html += "<footer>\n" + nav(links, "Articles, end of page") + "</footer>\n";
    html += "</body>\n</html>\n";
    const std::string index = (fs::path(dir) / "index.html").string();
    if (!host::write_file_whole(index, reinterpret_cast<const uint8_t*>(html.data()), html.size(), error)) {
        // The write's own error is wrapped with the path of the file.
        error = "cannot write " + index + " (" + error + ")";
        return false;
    }
    return true;
}

}  // namespace tvmag
