// tvmag check: what the viewer will do with an article and its pictures,
// said in the compiler's form so that editors can jump to each place.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/cp437.h"
#include "sim/drive.h"
#include "tvmag/tvmag.h"
#include "viewer/buttons.h"

namespace tvmag {

namespace {

constexpr int kSlots = 600, kSlotBytes = 90, kRows = 25, kColumns = 80;

struct Pos {
    int line, col;
};

// One slot of the viewer's line table, with where each byte came from.
struct Slot {
    std::vector<uint8_t> b;
    std::vector<Pos> at;
    bool continued = false;  // goes on from the slot before (a line over 90 bytes)
};

bool is_code(uint8_t c) { return c == '^' || c == 0xF8; }

std::string hex2(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", v & 0xFF);
    return s;
}

std::string shown(uint8_t c) {
    std::string s;
    host::append_utf8(s, host::kCp437[c]);
    return s;
}

std::string where(int slot) {
    return "page " + std::to_string(slot / kRows + 1) + ", row " + std::to_string(slot % kRows + 1);
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* control_name(uint8_t c) {
    switch (c) {
        case 0x09: return "tab";
        case 0x08: return "backspace";
        case 0x0C: return "form feed";
        case 0x1B: return "escape";
        case 0x7F: return "delete";
        default: return "control byte";
    }
}

// Valid multi-byte UTF-8 at p (2 to 4 bytes, no overlong forms), or 0.
int utf8_len(const std::vector<uint8_t>& b, size_t i) {
    uint8_t c = b[i];
    int n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > b.size()) return 0;
    for (int k = 1; k < n; ++k)
        if ((b[i + k] & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && b[i + 1] < 0xA0) return 0;
    if (c == 0xED && b[i + 1] > 0x9F) return 0;
    if (c == 0xF0 && b[i + 1] < 0x90) return 0;
    if (c == 0xF4 && b[i + 1] > 0x8F) return 0;
    return n;
}

void check_utf8(const std::string& file, const std::vector<uint8_t>& bytes, std::vector<Finding>& out) {
    int sequences = 0, stray = 0;
    size_t first = 0;
    int first_len = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] < 0x80) { ++i; continue; }
        int n = utf8_len(bytes, i);
        if (n == 0) { ++stray; ++i; continue; }
        if (sequences++ == 0) { first = i; first_len = n; }
        i += static_cast<size_t>(n);
    }
    if (sequences == 0 || stray != 0) return;
    int line = 1, col = 1;
    for (size_t i = 0; i < first; ++i) {
        if (bytes[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    std::string as_utf8(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(first) + first_len);
    std::string as_cp437;
    for (int k = 0; k < first_len; ++k) as_cp437 += shown(bytes[first + static_cast<size_t>(k)]);
    std::string more = sequences > 1 ? " (and " + plural(sequences - 1, "more character", "more characters") + " like it)" : "";
    out.push_back({file, line, col, Finding::Error,
                   "the article is UTF-8, not code page 437: \"" + as_utf8 + "\" shows as the " +
                       std::to_string(first_len) + " characters \"" + as_cp437 + "\"" + more +
                       "; convert it with `tvmag convert --to cp437 " + file + " OUT`"});
}

// The markup of one slot as the viewer reads it, with the findings it gives.
void check_slot(const std::string& file, const Slot& s, std::vector<Finding>& out) {
    size_t n = s.b.size();
    size_t end = n;
    for (size_t i = 0; i < n; ++i)
        if (s.b[i] == 0) { end = i; break; }
    auto get = [&](size_t k) -> uint8_t { return k < end ? s.b[k] : 0; };
    auto at = [&](size_t k) { return s.at[std::min(k, n - 1)]; };
    if (end + 1 < n) {
        Pos p = at(end);
        out.push_back({file, p.line, p.col, Finding::Warning,
                       "a NUL byte ends the line here: the " + plural(static_cast<int>(n - end - 1), "byte", "bytes") +
                           " after it are neither shown nor printed"});
    }
    bool raw = false;
    size_t raw_at = 0;
    int drawn = 0, controls = 0;
    size_t cut_at = 0, control_at = 0;
    for (size_t i = 0; i < end;) {
        uint8_t c = s.b[i];
        if (is_code(c) && get(i + 1) == '0' && (get(i + 2) == '0' || get(i + 2) == '1')) {
            raw = get(i + 2) == '1';
            if (raw) raw_at = i;
            i += 3;
        } else if (is_code(c) && !raw) {
            uint8_t v = get(i + 1);
            if (v == 0) {
                Pos p = at(i);
                out.push_back({file, p.line, p.col, Finding::Warning,
                               "\"" + shown(c) + "\" at the end of the line has no colour character: the viewer ends "
                               "the line there, drawing and printing nothing for it"});
                break;
            }
            bool usual = c != '^' || (v >= '0' && v <= '9') || v == 'A' || v == 'a' || v == '^' || v == ' ';
            if (!usual) {
                Pos p = at(i);
                std::string what = v < 0x20 || v == 0x7F ? hex2(v) : "\"" + shown(v) + "\"";
                out.push_back({file, p.line, p.col, Finding::Note,
                               "unusual colour code \"^\" + " + what + ": selects colour " +
                                   std::to_string(static_cast<uint8_t>(v + 202))});
            }
            i += 2;
        } else {
            if (++drawn == kColumns + 1) cut_at = i;
            if ((c >= 0x01 && c < 0x20) || c == 0x7F) {
                if (controls++ == 0) control_at = i;
            }
            ++i;
        }
    }
    if (drawn > kColumns) {
        Pos p = at(cut_at);
        out.push_back({file, p.line, p.col, Finding::Warning,
                       "the line draws " + std::to_string(drawn) + " characters: the screen cuts it after the 80th, "
                       "here (the printout has them all)"});
    }
    if (raw) {
        Pos p = at(raw_at);
        out.push_back({file, p.line, p.col, Finding::Note,
                       "raw mode, switched on here, is still on at the end of the line: it ends there anyway, "
                       "every line starts outside raw mode"});
    }
    if (controls > 0) {
        Pos p = at(control_at);
        uint8_t c = s.b[control_at];
        std::string more = controls > 1 ? " (" + plural(controls, "control byte", "control bytes") + " in this line)" : "";
        out.push_back({file, p.line, p.col, Finding::Note,
                       std::string(control_name(c)) + " (" + hex2(c) + ") is drawn as the code page 437 symbol \"" +
                           shown(c) + "\"" + more});
    }
}

}  // namespace

std::string format(const Finding& f) {
    const char* kind = f.kind == Finding::Error ? "error" : f.kind == Finding::Warning ? "warning" : "note";
    return f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.col) + ": " + kind + ": " + f.message;
}

ArticleReport check_article(const std::string& file, const std::vector<uint8_t>& bytes) {
    ArticleReport rep;
    auto& out = rep.findings;
    check_utf8(file, bytes, out);

    // The text as the viewer's text-mode stream gives it: CR dropped, 1Ah
    // ends it.
    std::vector<uint8_t> text;
    std::vector<Pos> at;
    int line = 1, col = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = bytes[i];
        if (c == 0x1A) {
            size_t after = bytes.size() - i - 1;
            if (after > 0)
                out.push_back({file, line, col, Finding::Warning,
                               "the 1Ah byte ends the text: the " + plural(static_cast<int>(after), "byte", "bytes") +
                                   " after it are never shown or printed"});
            break;
        }
        if (c != '\r') {
            text.push_back(c);
            at.push_back({line, col});
        }
        if (c == '\n') { ++line; col = 1; } else { ++col; }
    }

    // The line table, filled as the viewer fills it.
    std::vector<Slot> slots;
    size_t kept_at_last_lf = 0;
    Slot cur;
    bool full = false;
    size_t i = 0, line_start = 0;
    for (; i < text.size(); ++i) {
        uint8_t c = text[i];
        if (static_cast<int>(slots.size()) == kSlots) { full = true; break; }
        if (c == '\n') {
            slots.push_back(std::move(cur));
            cur = Slot{};
            kept_at_last_lf = slots.size();
            line_start = i + 1;
            continue;
        }
        if (cur.b.size() == kSlotBytes) {
            slots.push_back(std::move(cur));
            cur = Slot{};
            cur.continued = true;
            if (static_cast<int>(slots.size()) == kSlots) {
                // The table is full inside a line: none of that line is kept.
                slots.resize(kept_at_last_lf);
                i = line_start;
                full = true;
                break;
            }
        }
        cur.b.push_back(c);
        cur.at.push_back(at[i]);
    }
    // Bytes after the last line feed never form a line, however long.
    size_t tail_start = text.size();
    for (size_t k = text.size(); k > 0; --k)
        if (text[k - 1] == '\n') { tail_start = k; break; }
    if (tail_start == text.size() && std::find(text.begin(), text.end(), '\n') == text.end()) tail_start = 0;
    bool lf_after_limit = full && std::find(text.begin() + static_cast<long>(i), text.end(), '\n') != text.end();
    if (lf_after_limit) {
        out.push_back({file, at[i].line, at[i].col, Finding::Error,
                       "the viewer keeps 600 lines: from here on nothing is shown or printed"});
    } else if (tail_start < text.size()) {
        slots.resize(kept_at_last_lf);
        out.push_back({file, at[tail_start].line, at[tail_start].col, Finding::Warning,
                       "the " + plural(static_cast<int>(text.size() - tail_start), "byte", "bytes") +
                           " after the last line feed are never shown or printed: end the line with a line feed"});
    }

    for (size_t s = 0; s < slots.size(); ++s) {
        const Slot& sl = slots[s];
        if (sl.continued && !sl.b.empty()) {
            out.push_back({file, sl.at[0].line, sl.at[0].col, Finding::Warning,
                           "the line is over 90 bytes: the viewer goes on with this byte on a line of its own (" +
                               where(static_cast<int>(s)) + ")"});
        }
        if (!sl.b.empty()) check_slot(file, sl, out);
    }
    std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    rep.lines = static_cast<int>(slots.size());
    rep.pages = rep.lines == 0 ? 1 : (rep.lines + kRows - 1) / kRows;
    return rep;
}

namespace {

uint16_t word(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<uint16_t>(b[i] | b[i + 1] << 8);
}

}  // namespace

std::vector<Finding> check_picture(const std::string& file, const std::vector<uint8_t>& b, bool pointer) {
    std::vector<Finding> out;
    auto error = [&](const std::string& m) { out.push_back({file, 1, 1, Finding::Error, m}); };
    const char* role = pointer ? "pointer" : "background";
    if (b.size() < 128) {
        error("the " + std::string(role) + " picture is " + plural(static_cast<int>(b.size()), "byte", "bytes") +
              ", shorter than a PCX header");
        return out;
    }
    if (b[0] != 0x0A || b[2] != 1 || b[3] != 8 || b[65] != 1)
        error("not an 8-bit one-plane run-length PCX picture (bits per pixel " + std::to_string(b[3]) +
              ", planes " + std::to_string(b[65]) + ", encoding " + std::to_string(b[2]) +
              "): the viewer decodes it as one anyway");
    uint32_t w = static_cast<uint16_t>(word(b, 8) - word(b, 4)) + 1u;
    uint32_t h = static_cast<uint16_t>(word(b, 10) - word(b, 6)) + 1u;
    uint32_t want_w = pointer ? 10 : 640, want_h = pointer ? 20 : 480;
    if (w != want_w || h != want_h)
        error("the " + std::string(role) + " is " + std::to_string(w) + " x " + std::to_string(h) + ", not " +
              std::to_string(want_w) + " x " + std::to_string(want_h));
    uint16_t bpl = word(b, 66);
    if (w % 2 != 0) error("odd width " + std::to_string(w) + ": PCX rows have an even length, the viewer's rows do not");
    else if (bpl != w)
        error("bytes per line " + std::to_string(bpl) + " is not the width " + std::to_string(w) +
              ": the viewer takes every decoded byte as a pixel, so rows shift");
    if (!pointer && (b.size() < 128 + 769 || b[b.size() - 769] != 0x0C))
        error("no 0Ch palette marker 769 bytes before the end: the viewer takes the last 768 bytes as the palette "
              "all the same");

    // Decode as the loader does: pixels in rows of w, runs emitted whole.
    uint32_t need = w * h;
    std::vector<uint8_t> px;
    px.reserve(std::min<uint32_t>(need, 640u * 480u + 64u));
    size_t p = 128;
    bool ended = false;
    while (px.size() < need && !ended) {
        if (p >= b.size()) { ended = true; break; }
        uint8_t c = b[p++];
        if ((c & 0xC0) == 0xC0) {
            if (p >= b.size()) { ended = true; break; }
            uint8_t v = b[p++];
            for (int k = 0; k < (c & 0x3F); ++k) px.push_back(v);
        } else {
            px.push_back(c);
        }
        if (px.size() > 640u * 480u + 64u) break;  // larger than the screen: sized above
    }
    if (ended)
        error("the file ends after " + std::to_string(px.size()) + " of its " + std::to_string(need) +
              " pixels: the rest is drawn in colour 255");
    if (!pointer && w == 640 && h == 480 && px.size() >= need) {
        for (const ButtonArea& bt : kButtons) {
            bool any = false;
            for (int y = bt.y0; y <= bt.y1 && !any; ++y)
                for (int x = bt.x0; x <= bt.x1 && !any; ++x) any = px[static_cast<size_t>(y) * 640 + x] == 2;
            if (!any)
                out.push_back({file, 1, 1, Finding::Warning,
                               std::string("the ") + bt.name + " button's click area (x " + std::to_string(bt.x0) + "-" +
                                   std::to_string(bt.x1) + ", y " + std::to_string(bt.y0) + "-" +
                                   std::to_string(bt.y1) + ") has no pixel of palette entry 2: it will not flash"});
        }
    }
    return out;
}

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int usage(std::ostream& err) {
    err << "usage: tvmag check [--drive DIR] ARTICLE...\n";
    return 2;
}

}  // namespace

int check_main(const Args& args, std::ostream& out, std::ostream& err) {
    std::string drive_dir = ".";
    std::vector<std::string> articles;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--drive" && i + 1 < args.size()) drive_dir = args[++i];
        else if (args[i] == "--") { articles.insert(articles.end(), args.begin() + static_cast<long>(i) + 1, args.end()); break; }
        else if (args[i].rfind("-", 0) == 0 && args[i] != "-") return usage(err);
        else articles.push_back(args[i]);
    }
    if (articles.empty()) return usage(err);
    std::vector<std::vector<uint8_t>> texts(articles.size());
    for (size_t k = 0; k < articles.size(); ++k) {
        std::error_code ec;
        if (std::filesystem::is_directory(articles[k], ec) || !read_file(articles[k], texts[k])) {
            err << "tvmag: cannot read " << articles[k] << "\n";
            return 2;
        }
    }

    int errors = 0;
    // The pictures, looked up on the drive as the viewer looks them up.
    sim::Drive drive;
    drive.set_folder(drive_dir);
    const struct { const char* name; bool pointer; } pictures[2] = {{"plomvex3.vxg", true}, {"plomvex4.vxg", false}};
    std::vector<Finding> picture_findings;
    for (const auto& pic : pictures) {
        std::string path = drive.resolve(pic.name);
        for (const std::string& n : drive.take_notes()) err << "tvmag: " << n << "\n";
        std::vector<uint8_t> bytes;
        std::error_code ec;
        if (path.empty() || std::filesystem::is_directory(path, ec) || !read_file(path, bytes)) {
            picture_findings.push_back({articles[0], 1, 1, Finding::Error,
                                        std::string("the ") + (pic.pointer ? "pointer" : "background") + " picture " +
                                            pic.name + " is not in " + drive_dir +
                                            ": the viewer stops with \"PCX-Datei kann nicht geladen werden!\""});
            continue;
        }
        auto f = check_picture(path, bytes, pic.pointer);
        picture_findings.insert(picture_findings.end(), f.begin(), f.end());
    }
    int pe = 0, pw = 0;
    for (const auto& f : picture_findings) {
        out << format(f) << "\n";
        pe += f.kind == Finding::Error;
        pw += f.kind == Finding::Warning;
    }
    if (!picture_findings.empty())
        out << "pictures in " << drive_dir << ": " << plural(pe, "error", "errors") << ", "
            << plural(pw, "warning", "warnings") << "\n";
    errors += pe;

    for (size_t k = 0; k < articles.size(); ++k) {
        ArticleReport rep = check_article(articles[k], texts[k]);
        int e = 0, w = 0;
        for (const auto& f : rep.findings) {
            out << format(f) << "\n";
            e += f.kind == Finding::Error;
            w += f.kind == Finding::Warning;
        }
        out << articles[k] << ": " << plural(rep.lines, "line", "lines") << ", " << plural(rep.pages, "page", "pages")
            << ", " << plural(e, "error", "errors") << ", " << plural(w, "warning", "warnings") << "\n";
        errors += e;
    }
    return errors > 0 ? 1 : 0;
}

}  // namespace tvmag
