// tvmag check: what the viewer will do with an article and its pictures,
// said in the compiler's form so that editors can jump to each place.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/cp437.h"
#include "sim/font_rom.h"
#include "tvmag/article_model.h"
#include "tvmag/encoding.h"
#include "tvmag/tvmag.h"

namespace tvmag {

namespace {

using article::kColumns;
using article::kNone;
using article::kRows;
using article::Step;

// Below this WCAG contrast ratio text is not read: the web's own minimum
// for large text is 3:1, and 1.5:1 is where letters fade into the ground.
constexpr double kUnreadable = 1.5, kInvisible = 1.1;

// Formats the low byte of `v` as two uppercase hex digits with an "h" suffix, so 9 gives "09h" and
// 0x1B gives "1Bh", the form the messages use for bytes.
std::string hex2(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", v & 0xFF);
    return s;
}

// Turns a code page 437 byte into the UTF-8 of the glyph `host::kCp437` gives it, so messages
// quote characters as the viewer draws them rather than as raw bytes.
std::string shown(uint8_t c) {
    std::string s;
    host::append_utf8(s, host::kCp437[c]);
    return s;
}

// Slot indices are 0-based and kRows slots make a page, so slot kRows - 1 is the last row of page
// 1 and slot kRows is page 2, row 1.
std::string where(int slot) {
    return "page " + std::to_string(slot / kRows + 1) + ", row " + std::to_string(slot % kRows + 1);
}

// Only four bytes get their own names; every other byte falls back to the generic "control byte".
const char* control_name(uint8_t c) {
    switch (c) {
        case 0x08: return "backspace";
        case 0x0C: return "form feed";
        case 0x1B: return "escape";
        case 0x7F: return "delete";
        default: return "control byte";
    }
}

// A glyph has ink when any of its 16 row bytes in the font ROM (at ch * 16) is nonzero; glyphs
// without ink are left out of the contrast check.
bool has_ink(uint8_t ch) {
    for (int r = 0; r < 16; ++r)
        if (sim::kRomFont16[ch * 16 + r]) return true;
    return false;
}

// What the reader sees of an article: its line table, and the findings of
// each slot, at the places `pos` gives for the text's bytes.
class TextCheck {
public:
    // Every argument is held by reference, so the caller must keep them all alive until `run`
    // returns; findings are only appended to `out`, never cleared.
    TextCheck(const std::string& file, const std::vector<uint8_t>& text, const std::vector<Pos>& pos,
              const Backdrop* backdrop, const std::string& convert_options, std::vector<Finding>& out)
        : file_(file), text_(text), pos_(pos), backdrop_(backdrop), convert_options_(convert_options), out_(out) {}

    // Reads the line table, reports where text stops being shown, then checks each non-empty slot
    // in order; returns the slot count, which `check_article` keeps as `rep.slots`.
    int run() {
        const article::Table table = article::read_table(text_.data(), text_.size());
        // Warns only when bytes follow the 1Ah: in a 10-byte text, a stop at index 9 says nothing,
        // and a stop at 8 reports 1 byte.
        if (table.stop != kNone && table.stop + 1 < text_.size())
            add(table.stop, Finding::Warning, "after-1ah",
                "the 1Ah byte ends the text: the " +
                    plural(static_cast<int>(text_.size() - table.stop - 1), "byte", "bytes") +
                    " after it are never shown or printed");
        // `cut` is the byte whose line found the table full; that byte's line minus one is the
        // number of lines held before it.
        if (table.cut != kNone) {
            // If each earlier line took exactly one slot, the limit was reached by lines alone;
            // otherwise some long lines took several slots, and the message says so.
            const int before = pos_[table.cut].line - 1;  // the lines the table holds
            add(table.cut, Finding::Error, "line-table-full",
                before == static_cast<int>(table.slots.size())
                    ? "the viewer keeps 600 lines: from here on nothing is shown or printed"
                    : "the viewer's line table is full: its " + std::to_string(table.slots.size()) +
                          " slots hold the " + plural(before, "line", "lines") +
                          " before this one (a line over 90 bytes takes a slot for each 90): from here on nothing is "
                          "shown or printed");
        } else if (table.tail != kNone) {
            // The tail runs to the 1Ah stop if there is one, and '\r' bytes are not counted, so a
            // tail "abc\r" reports 3 bytes.
            size_t end = table.stop != kNone ? table.stop : text_.size();
            int n = static_cast<int>(std::count_if(text_.begin() + static_cast<long>(table.tail),
                                                   text_.begin() + static_cast<long>(end),
                                                   [](uint8_t c) { return c != '\r'; }));
            add(table.tail, Finding::Warning, "tail",
                "the " + plural(n, "byte", "bytes") +
                    " after the last line feed are never shown or printed: end the line with a line feed");
        }
        // Page forward turns while the page's last row is within the text: a
        // text of whole pages has an empty one after them.
        const int slots = static_cast<int>(table.slots.size());
        if (table.cut == kNone && slots >= kRows && slots % kRows == 0)
            out_.push_back({file_, 0, 0, Finding::Note,
                            "the reader can page onto an empty page " + std::to_string(slots / kRows + 1) +
                                ": the text fills its " + std::to_string(slots / kRows) + " pages exactly (" +
                                plural(slots, "table slot", "table slots") +
                                "); a line more or less ends it on a page that holds text",
                            "empty-page"});
        // The first page is drawn over the picture, and over the cleared
        // text area when the reader comes back to it.
        pages_back_ = table.slots.size() >= static_cast<size_t>(kRows);
        // `part` is 0 for the first slot of a line and grows by one for each continued slot after
        // it.
        int part = 0;
        for (size_t s = 0; s < table.slots.size(); ++s) {
            const article::Slot& sl = table.slots[s];
            // Each continued, non-empty slot is reported once, at its first byte.
            if (sl.continued && !sl.b.empty())
                add(sl.from[0], Finding::Warning, "over-90-bytes",
                    "the line is over 90 bytes: the viewer goes on with this byte on a line of its own (" +
                        where(static_cast<int>(s)) + ")");
            part = sl.continued ? part + 1 : 0;
            // `more` tells `slot` that this line goes on in the next slot, so the over-80 message
            // can number the screen line.
            bool more = s + 1 < table.slots.size() && table.slots[s + 1].continued;
            // Empty slots get no findings and add nothing to the contrast check.
            if (!sl.b.empty()) slot(sl, static_cast<int>(s), part, more);
        }
        return static_cast<int>(table.slots.size());
    }

private:
    // Maps a byte index in `text_` to its line and column through `pos_`; `check_article` sizes
    // `pos_` so that the index one past the last byte is valid too.
    void add(size_t at, Finding::Kind kind, const char* code, const std::string& m) {
        out_.push_back({file_, pos_[at].line, pos_[at].col, kind, m, code});
    }

    // A run of characters in one colour, and the code that chose it.
    struct Run {
        // Index of the code's first byte in the slot; `kNone` marks the line's start colour, which
        // `flush` reports at `first` instead.
        size_t code = kNone;  // index in the slot of the code, none for the start colour
        uint8_t colour = 255;
        // Screen columns of the run's inked characters; `flush` averages nothing, it looks only at
        // the picture under these cells.
        std::vector<int> columns;  // drawn columns with ink
        std::string text;          // what it says, as drawn
        // Slot index of the run's first on-screen character, used for the position of a
        // start-colour finding.
        size_t first = kNone;
    };

    // `part`: which of its line's slots this is; `more`: another follows.
    void slot(const article::Slot& s, int index, int part, bool more) {
        // `slot` is only called with a non-empty `b`, so `n - 1` below cannot underflow.
        const size_t n = s.b.size();
        // Maps a slot index to a text index, clamped to the last byte, so positions such as `st.at
        // + 3` past the slot's end still give a valid place.
        auto at = [&](size_t k) { return s.from[std::min(k, n - 1)]; };
        // `end` is the first NUL, or `n` when there is none.
        size_t end = static_cast<size_t>(std::find(s.b.begin(), s.b.end(), 0) - s.b.begin());
        // Warns only when bytes follow the NUL; a NUL as the slot's last byte says nothing.
        if (end + 1 < n)
            add(at(end), Finding::Warning, "nul",
                "a NUL byte ends the line here: the " + plural(static_cast<int>(n - end - 1), "byte", "bytes") +
                    " after it are neither shown nor printed");
        // Reads bytes at or past the NUL as 0, as if the line stopped there.
        auto get = [&](size_t k) -> uint8_t { return k < end ? s.b[k] : 0; };
        bool raw = false, raw_named = false;
        size_t raw_at = 0;
        // Columns are counted from 1: `drawn` is the count of characters drawn so far, `visible`
        // the count up to the last non-blank.
        int drawn = 0, visible = 0, controls = 0, tabs = 0;  // visible: up to the last non-blank
        size_t cut_at = 0, control_at = 0, tab_at = 0;
        // Findings from this slot start at this index, so `carets` can see which codes `flush` has
        // already reported for contrast.
        const size_t found_before = out_.size();
        Run run;
        // `walk` reports each byte's role in order, which keeps the run, raw mode and the column
        // counters in step with the screen.
        article::walk(s.b, [&](const Step& st) {
            switch (st.kind) {
                case Step::Toggle: {
                    // "^00" and a digit ends raw mode before a number: only a
                    // slip where raw mode was off already.
                    const bool was_raw = raw;
                    // A toggle is three bytes, so `st.at + 3` is the character right after it.
                    raw = st.raw;
                    uint8_t next = get(st.at + 3);
                    // A digit after the toggle is a slip unless the toggle turned raw mode off
                    // from on; a toggle that turns raw mode on and is itself a slip marks raw mode
                    // as already named.
                    bool slip = std::isdigit(next) != 0 && (raw || !was_raw);
                    if (raw) {
                        raw_at = st.at;
                        raw_named = slip;
                    }
                    // When raw mode is on and the toggle was already reported as a slip,
                    // `raw-at-end` stays quiet for it.
                    if (slip) toggle_slip(s, st, next, at(st.at));
                    break;
                }
                case Step::End:
                    add(at(st.at), Finding::Warning, "code-at-end",
                        "\"" + shown(s.b[st.at]) + "\" at the end of the line has no colour character: the viewer "
                        "ends the line there, drawing and printing nothing for it");
                    break;
                case Step::Code: {
                    // The run so far ends where a new code starts, so it is checked before the new
                    // colour replaces it.
                    flush(run, s, index);
                    run = Run{};
                    run.code = st.at;
                    run.colour = st.colour;
                    uint8_t v = st.ch;
                    // 0xF8 followed by a letter or digit is read as a code; the warning shows the
                    // raw-mode spelling that draws both characters.
                    if (s.b[st.at] == 0xF8 && std::isalnum(v)) {
                        add(at(st.at), Finding::Warning, "degree-code",
                            "\"" + shown(0xF8) + shown(v) + "\" is a colour code, not a degree sign: it selects colour " +
                                std::to_string(v) + " and neither character is drawn; raw mode shows them: \"^01" +
                                shown(0xF8) + shown(v) + "^00\"");
                    }
                    // Codes not led by a caret always count as usual; caret codes are usual only
                    // with a digit, A, a, another caret or a blank after them.
                    bool usual =
                        s.b[st.at] != '^' || (v >= '0' && v <= '9') || v == 'A' || v == 'a' || v == '^' || v == ' ';
                    if (!usual) {
                        // Control bytes and 7Fh are named in hex, since their glyph alone would
                        // not say which byte it is.
                        std::string what = v < 0x20 || v == 0x7F ? hex2(v) : "\"" + shown(v) + "\"";
                        add(at(st.at), Finding::Note, "unusual-code",
                            "unusual colour code \"^\" + " + what + ": selects colour " + std::to_string(st.colour));
                    }
                    break;
                }
                case Step::Char: {
                    uint8_t c = st.ch;
                    // `cut_at` is the first character past kColumns, where the screen cuts the
                    // line.
                    if (++drawn == kColumns + 1) cut_at = st.at;
                    if (c != ' ') visible = drawn;
                    // Tabs and other control bytes are counted apart, and only the first of each
                    // kind gives the finding's place.
                    if (c == '\t') {
                        if (tabs++ == 0) tab_at = st.at;
                    } else if (((c >= 0x01 && c < 0x20) || c == 0x7F) && controls++ == 0) {
                        control_at = st.at;
                    }
                    // Only characters inside the screen's columns join the run, since characters
                    // past them are never drawn.
                    if (st.column < kColumns) {
                        if (run.first == kNone) run.first = st.at;
                        if (has_ink(c)) run.columns.push_back(st.column);
                        run.text += shown(c);
                    }
                    break;
                }
            }
        });
        // The last run of the line is checked here, because no further code comes along to flush
        // it.
        flush(run, s, index);
        // `carets` must run after `flush` so that a code already reported for contrast is not
        // reported a second time.
        carets(s, found_before);
        // Trailing blanks past kColumns do not count, because `visible` stops at the last
        // non-blank character.
        if (visible > kColumns) {
            // A line over 90 bytes is a screen line for each 90: say which.
            std::string what = part > 0 || more ? "screen line " + std::to_string(part + 1) +
                                                       " of the line (each 90 bytes of it are one) draws "
                                                 : "the line draws ";
            add(at(cut_at), Finding::Warning, "over-80",
                what + std::to_string(visible) + " characters: the screen cuts it after the 80th, here (the "
                "printout has them all)");
        }
        if (raw && !raw_named)
            add(at(raw_at), Finding::Note, "raw-at-end",
                "raw mode, switched on here, is still on at the end of the line: it ends there anyway, "
                "every line starts outside raw mode");
        // `convert_options_` is empty for a code page 437 file; for a UTF-8 file it holds what
        // `check_utf8` built, which ends in a blank.
        if (tabs > 0)
            add(at(tab_at), Finding::Warning, "tab",
                "tab (09h) is drawn as \"" + shown('\t') + "\" and sent to the printer as a tab" +
                    (tabs > 1 ? " (" + plural(tabs, "tab", "tabs") + " in this line)" : std::string()) +
                    "; `tvmag convert " + convert_options_ + "--expand-tabs " + shell_quote(file_) +
                    " OUT` turns tabs into blanks");
        // One note per line, placed at the first control byte, with the total count added when
        // there are more.
        if (controls > 0) {
            uint8_t c = s.b[control_at];
            std::string others =
                controls > 1 ? " (" + plural(controls, "control byte", "control bytes") + " in this line)" : "";
            add(at(control_at), Finding::Note, "control",
                std::string(control_name(c)) + " (" + hex2(c) + ") is drawn as the code page 437 symbol \"" +
                    shown(c) + "\"" + others);
        }
    }

    // A caret meant as a character: a power (x^2, 2^7), a caret between
    // blanks (2 ^ 10), a smiley (^^, ^_^). The code swallows the character
    // after the caret and recolours the rest of the line. A code at a word's
    // start, or one that ends a run such a code began (^1SVGA-Karte^5), is
    // markup; so is every code in raw mode, where none is read. One finding
    // a place: a code the contrast check names already is left to it.
    void carets(const article::Slot& s, size_t found_before) {
        // The steps are collected first so that each code can look back at the characters drawn
        // before it.
        std::vector<Step> steps;
        article::walk(s.b, [&](const Step& st) { steps.push_back(st); });
        // Letters and digits, the code page's accented letters and sharp s too.
        auto word_char = [](uint8_t c) { return std::isalnum(c) != 0 || (c >= 0x80 && c <= 0xA5) || c == 0xE1; };
        auto drawn_before = [&](size_t k) -> uint8_t {  // the character drawn right before step k, else 0
            return k > 0 && steps[k - 1].kind == Step::Char ? steps[k - 1].ch : 0;
        };
        // Stays true after a code read as markup, so a code that ends such a run, like the ^5 in
        // ^1SVGA-Karte^5, is not taken as a power.
        bool markup_run = false;  // the colour now was chosen by markup as authors write it
        for (size_t k = 0; k < steps.size(); ++k) {
            const Step& st = steps[k];
            if (st.kind != Step::Code) continue;
            const size_t at = st.at;
            const uint8_t v = st.ch, prev = drawn_before(k);
            auto byte = [&](size_t i) -> uint8_t { return i < s.b.size() ? s.b[i] : 0; };
            size_t span = 0;  // bytes from the caret that were meant as text
            const char* code = nullptr;
            // A code not led by a caret is always markup and starts a markup run.
            if (s.b[at] != '^') {
                markup_run = true;
                continue;
            }
            // "^^", or "^x^" with x in `_-.oO~`, not preceded by a word character. The byte after
            // it must be blank or punctuation; past the line's end `byte` gives 0, which `strchr`
            // matches at the terminator, so a smiley at the line's end also counts.
            if (!word_char(prev) && (v == '^' || (std::strchr("_-.oO~", v) != nullptr && v != 0 && byte(at + 2) == '^')) &&
                std::strchr(" .,;:!?)", byte(at + (v == '^' ? 2 : 3))) != nullptr) {  // a smiley stands alone
                // For "ok ^_^ now": `prev` is ' ', `v` is '_', `byte(at + 2)` is '^' and `byte(at
                // + 3)` is ' ', so span is 3.
                span = v == '^' ? 2 : 3;
                code = "caret-smiley";
            } else if (v == ' ' && (word_char(prev) || (prev == ' ' && k > 1 && word_char(drawn_before(k - 1))))) {
                span = 1;
                code = "caret-blank";
            } else if ((word_char(prev) || prev == ')') && std::isalnum(v) && !markup_run) {
                span = 1;
                code = "caret-power";
            }
            // A code that matches none of the patterns is markup; a code that does match ends any
            // markup run.
            if (code == nullptr) {
                markup_run = true;
                continue;
            }
            markup_run = false;
            // `k` is moved onto the smiley's second caret so the loop does not test it again, and
            // `k - 1` hands the first caret to `caret_slip`.
            if (span == 3) ++k;  // the smiley's second caret is part of this finding
            bool named = false;
            // The `contrast` finding `flush` made sits at the code's own text position, so a match
            // there means this code is already reported.
            for (size_t f = found_before; f < out_.size(); ++f)
                named |= out_[f].code == "contrast" && out_[f].line == pos_[s.from[at]].line &&
                         out_[f].col == pos_[s.from[at]].col;
            if (!named) caret_slip(s, steps, k - (span == 3), span, code);
        }
    }

    // The finding for the caret at steps[k]: the text as written, what the
    // screen shows, and the text in raw mode that shows it as written.
    void caret_slip(const article::Slot& s, const std::vector<Step>& steps, size_t k, size_t span, const char* code) {
        const Step& st = steps[k];
        const size_t at = st.at;
        // From the start of the word before the caret (past blanks between).
        size_t from = at, j = k;
        // Only a caret-blank steps back over a blank, and at most one, because `from` leaves `at`
        // after the first step.
        while (j > 0 && steps[j - 1].kind == Step::Char && steps[j - 1].ch == ' ' && from == at && span == 1 &&
               st.ch == ' ') {
            --j;
            from = steps[j].at;
        }
        // Goes back to the start of the word before the caret, so that the quoted text reads
        // naturally.
        while (j > 0 && steps[j - 1].kind == Step::Char && steps[j - 1].ch != ' ') {
            --j;
            from = steps[j].at;
        }
        // For span 1, the caret and its swallowed character, so "x^2" ends just after the '2'; a
        // smiley ends after its own span.
        size_t to = std::min(s.b.size(), at + (span == 1 ? 2 : span));  // the text as written ends here
        // A caret-blank also quotes the word after the blank, up to the next blank or code byte.
        if (st.ch == ' ')  // and the word after the blank
            while (to < s.b.size() && s.b[to] != ' ' && !article::is_code(s.b[to])) ++to;
        std::string written, fixed, screen;
        for (size_t i = from; i < to; ++i) written += shown(s.b[i]);
        for (size_t i = from; i < at; ++i) fixed += shown(s.b[i]);
        // `fixed` wraps the caret bytes in "^01" and "^00", which switch raw mode on and off so
        // that the caret is drawn as written.
        fixed += "^01";
        for (size_t i = at; i < at + span; ++i) fixed += shown(s.b[i]);
        fixed += "^00";
        for (size_t i = at + span; i < to; ++i) fixed += shown(s.b[i]);
        // What is drawn from the word on, up to the next code or a dozen characters past the caret.
        int after = 0;
        // For "x^2 y", the code step at the caret is skipped, then ' ' and 'y' are drawn, so
        // `screen` is "x y". The first non-character step after the code's own two bytes stops it,
        // and so does a 13th character past the caret.
        for (size_t i = j; i < steps.size(); ++i) {
            const Step& d = steps[i];
            if (d.at > at + 1 && d.kind != Step::Char) break;
            if (d.kind != Step::Char) continue;
            if (d.at > at && ++after > 12) break;
            screen += shown(d.ch);
        }
        while (!screen.empty() && screen.back() == ' ') screen.pop_back();
        const std::string colour = std::to_string(st.colour);
        std::string what;
        // A smiley quotes its own last `span` bytes. For "^x^", the colour named is the second
        // code's, since that one sets the rest of the line.
        if (std::string(code) == "caret-smiley")
            what = "\"" + written.substr(written.size() - span) + "\" is " +
                   (span == 3 ? "two colour codes, not a smiley: none of its characters is drawn, nor the blank "
                                "after it, and the rest of the line is in colour "
                              : "a colour code, not a smiley: neither character is drawn and the rest of the line "
                                "is in colour ") +
                   std::to_string(s.b[at + 2] == '^' && span == 3 ? steps[k + 1].colour : st.colour);
        else if (std::string(code) == "caret-blank")
            what = "\"^ \" is a colour code: the screen shows \"" + screen +
                   "\", the blank after the caret swallowed and the rest of the line in colour " + colour;
        else
            what = "\"^" + shown(st.ch) + "\" is a colour code here, not a power: the screen shows \"" + screen +
                   "\" without the \"" + shown(st.ch) + "\", from the code on in colour " + colour;
        out_.push_back({file_, pos_[s.from[at]].line, pos_[s.from[at]].col, Finding::Warning,
                        "\"" + written + "\": " + what + "; raw mode shows it as written: \"" + fixed + "\"", code});
    }

    // "^010": raw mode on and a "0", where colour 250 and "10" may have been meant.
    void toggle_slip(const article::Slot& s, const Step& st, uint8_t next, size_t where) {
        // `k` is the toggle's first byte and `st.ch` its third, so the code shown is those two
        // bytes around a '0'. The colour and spelling suggested depend only on whether `k` is a
        // caret.
        uint8_t k = s.b[st.at];
        std::string code = shown(k) + "0" + shown(st.ch);
        std::string meant = shown(st.ch) + shown(next);
        int colour = k == '^' ? 250 : 48;
        std::string other = k == '^' ? shown(0xF8) + shown(250) : "^f";
        add(where, Finding::Warning, "toggle-digit",
            "\"" + code + shown(next) + "\" is read as \"" + code + "\" (raw mode " +
                (st.raw ? "on: the codes after it are drawn as they are" : "off") + ") and \"" + shown(next) +
                "\"; for colour " + std::to_string(colour) + " followed by \"" + meant + "\", write \"" + other +
                meant + "\"");
    }

    // A run the reader cannot see against what lies under it.
    void flush(const Run& run, const article::Slot& s, int index) {
        // Without a backdrop, or with no inked character in the run, there is nothing to compare
        // against.
        if (backdrop_ == nullptr || run.columns.empty()) return;
        const Backdrop& b = *backdrop_;
        struct Under { uint8_t colour; const char* what; };
        std::vector<Under> unders;
        // Only rows on the first page are drawn over the picture. Every pixel of each inked 8×16
        // cell is counted, with pixel rows 640 pixels apart, and `max_element` picks the most
        // common colour, the lowest index on a tie.
        if (index < kRows && !b.pixels.empty()) {  // the picture's most common colour under the run
            int count[256] = {};
            for (int col : run.columns)
                for (int y = index * 16; y < index * 16 + 16; ++y)
                    for (int x = col * 8; x < col * 8 + 8; ++x) ++count[b.pixels[static_cast<size_t>(y) * 640 + x]];
            unders.push_back({static_cast<uint8_t>(std::max_element(count, count + 256) - count), "picture"});
        }
        // Pages after the first are drawn on colour 0. The first page also is when the text has a
        // second page, since paging back clears it.
        if (index >= kRows || pages_back_) unders.push_back({0, index >= kRows ? "" : " when the reader pages back"});
        // The worst ground is the one giving the lowest contrast ratio; 99 is higher than any
        // ratio the check can reach.
        const Under* worst = nullptr;
        double ratio = 99;
        for (const Under& u : unders) {
            double r = contrast(b, run.colour, u.colour);
            if (r < ratio) { ratio = r; worst = &u; }
        }
        // Runs at or above `kUnreadable` pass; below `kInvisible` they are called invisible,
        // otherwise hard to read.
        if (worst == nullptr || ratio >= kUnreadable) return;
        std::string text = run.text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // Long text is cut to its first 37 bytes plus "...", so the quote is at most 40 bytes.
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        std::string ground = std::string(worst->what) == "picture"
                                 ? "the background picture's " + colour_name(b, worst->colour)
                                 : "the cleared page's " + colour_name(b, worst->colour) + worst->what;
        char r[16];
        std::snprintf(r, sizeof r, "%.2f", ratio);
        std::string how = std::string(": contrast ") + r + ":1, " + (ratio < kInvisible ? "invisible" : "hard to read");
        // A run chosen by a code is reported at that code and quotes its two bytes; a run in the
        // start colour is reported at its first character.
        if (run.code != kNone)
            add(s.from[run.code], Finding::Warning, "contrast",
                "\"" + shown(s.b[run.code]) + shown(s.b[run.code + 1]) + "\" draws \"" + text + "\" in " +
                    colour_name(b, run.colour) + " on " + ground + how);
        else
            add(s.from[run.first], Finding::Warning, "contrast",
                "\"" + text + "\" is drawn in the start " + colour_name(b, run.colour) + " on " + ground + how);
    }

    // All of these are references into `check_article`'s locals and its result; the object must
    // not outlive that call.
    const std::string& file_;
    const std::vector<uint8_t>& text_;
    const std::vector<Pos>& pos_;
    const Backdrop* backdrop_;
    const std::string& convert_options_;  // of a UTF-8 file, what `convert` needs: `text_` is what it makes
    std::vector<Finding>& out_;
    // Set by `run` before any slot is checked, because `flush` reads it.
    bool pages_back_ = false;
};

// Counts line feeds, plus one for a last line without one: "a\nb" gives 2, "a\n" gives 1, and an
// empty file gives 0.
int file_lines(const std::vector<uint8_t>& b) {
    int n = static_cast<int>(std::count(b.begin(), b.end(), '\n'));
    return n + (!b.empty() && b.back() != '\n' ? 1 : 0);
}

// A UTF-8 article: one error saying so, then what the reader would see of
// the text `convert` makes of it.
void check_utf8(const std::string& file, const std::vector<uint8_t>& bytes, std::vector<Finding>& out,
                std::vector<uint8_t>& text, std::vector<Pos>& pos, std::string& options) {
    // The findings, converted bytes and positions of this conversion replace the file's own bytes
    // for `TextCheck`.
    FromUtf8 conv = from_utf8(file, bytes, false);
    // The options its conversion needs: the stand-ins, and a "?" for each
    // character without one, for the author to choose better.
    bool stand_ins = false;
    std::string replace, choose;
    std::vector<char32_t> chosen;
    for (const Finding& f : conv.findings) {
        stand_ins |= f.stand_in;
        if (f.code != "no-cp437-form" || f.stand_in || std::find(chosen.begin(), chosen.end(), f.ch) != chosen.end())
            continue;
        chosen.push_back(f.ch);
        std::string c;
        host::append_utf8(c, f.ch);
        replace += "--replace " + shell_quote(c + "=?") + " ";
        choose += (choose.empty() ? "" : ", ") + c;
    }
    if (!choose.empty()) choose = " (each \"?\" there stands for " + choose + ": put the text you want in its place)";
    // `options` ends with a blank, so callers append the next option or the file name right after
    // it.
    options = "--to cp437 " + std::string(stand_ins ? "--translit " : "") + replace;
    int sequences = 0, first_len = 0;
    Pos p, first_at;
    size_t first = 0;
    // Finds the first multi-byte character and where it is, and counts all of them, skipping the
    // byte order mark; ASCII bytes count as length 1.
    for (size_t i = conv.bom ? 3 : 0; i < bytes.size();) {
        int n = bytes[i] < 0x80 ? 1 : utf8_len(bytes, i);
        if (n > 1 && sequences++ == 0) { first = i; first_len = n; first_at = p; }
        if (bytes[i] == '\n') { ++p.line; p.col = 1; } else { ++p.col; }
        i += static_cast<size_t>(n);
    }
    std::string as_cp437,
        convert = "; convert it with `tvmag convert " + options + shell_quote(file) + " OUT`" + choose;
    // With a byte order mark, the error sits at 1:1 and shows the mark's 3 bytes as the viewer
    // draws them; every multi-byte character after it counts as "more".
    if (conv.bom) {
        for (int k = 0; k < 3; ++k) as_cp437 += shown(bytes[static_cast<size_t>(k)]);
        std::string more = sequences > 0 ? " (and " + plural(sequences, "more character", "more characters") +
                                               " like it)"
                                         : "";
        out.push_back({file, 1, 1, Finding::Error,
                       "the article is UTF-8 with a byte order mark, not code page 437: the byte order mark shows as "
                       "the 3 characters \"" + as_cp437 + "\"" + more + convert,
                       "utf8"});
    } else {
        // Otherwise the error sits at the first multi-byte character and quotes it both as UTF-8
        // and as the code page 437 characters its bytes would show.
        std::string as_utf8(bytes.begin() + static_cast<long>(first),
                            bytes.begin() + static_cast<long>(first) + first_len);
        for (int k = 0; k < first_len; ++k) as_cp437 += shown(bytes[first + static_cast<size_t>(k)]);
        std::string more = sequences > 1 ? " (and " + plural(sequences - 1, "more character", "more characters") +
                                               " like it)"
                                         : "";
        out.push_back({file, first_at.line, first_at.col, Finding::Error,
                       "the article is UTF-8, not code page 437: \"" + as_utf8 + "\" shows as the " +
                           std::to_string(first_len) + " characters \"" + as_cp437 + "\"" + more + convert,
                       "utf8"});
    }
    // The conversion's own findings follow the error; the sort in `check_article` then orders them
    // all by position.
    out.insert(out.end(), conv.findings.begin(), conv.findings.end());
    text = std::move(conv.bytes);
    pos = std::move(conv.pos);
}

}  // namespace

// The slot count is added only when it differs: (10, 12) gives "10 lines, 12 table slots" and (10,
// 10) gives "10 lines".
std::string lines_and_slots(int lines, int slots) {
    return plural(lines, "line", "lines") + (slots != lines ? ", " + plural(slots, "table slot", "table slots") : "");
}


std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Gives "file:line:col: kind: message", the compiler form that editors follow; a line of 0 leaves
// out the position.
std::string format(const Finding& f) {
    const char* kind = f.kind == Finding::Error ? "error" : f.kind == Finding::Warning ? "warning" : "note";
    std::string at = f.line > 0 ? ":" + std::to_string(f.line) + ":" + std::to_string(f.col) : "";
    return f.file + at + ": " + kind + ": " + f.message;
}

// For a file that is not UTF-8, the bytes are checked as they are. `pos` holds one entry per byte
// plus one past the end, with columns counted in bytes.
ArticleReport check_article(const std::string& file, const std::vector<uint8_t>& bytes, const Backdrop* backdrop) {
    ArticleReport rep;
    auto& out = rep.findings;
    std::vector<uint8_t> text;
    std::vector<Pos> pos;
    const bool utf8 = is_utf8_text(bytes);
    std::string convert_options;  // what `convert` needs to make code page 437 of it
    if (utf8) {
        check_utf8(file, bytes, out, text, pos, convert_options);
    } else {
        text = bytes;
        pos.resize(bytes.size() + 1);
        Pos p;
        for (size_t i = 0; i <= bytes.size(); ++i) {
            pos[i] = p;
            if (i < bytes.size() && bytes[i] == '\n') { ++p.line; p.col = 1; } else { ++p.col; }
        }
        // A byte order mark in a file that failed the UTF-8 test is only a warning, because the
        // rest is read as code page 437.
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            out.push_back({file, 1, 1, Finding::Warning,
                           "a UTF-8 byte order mark (EFh BBh BFh) starts the file: the viewer draws it as the 3 "
                           "characters \"" + shown(0xEF) + shown(0xBB) + shown(0xBF) + "\"",
                           "bom"});
    }
    // `TextCheck` appends after any UTF-8 findings; its return value is the line table's slot
    // count.
    rep.slots = TextCheck(file, text, pos, backdrop, convert_options, out).run();
    // Sorts by line, then column, then kind in `Finding::Kind` order; being stable, it keeps equal
    // findings in the order they were made.
    std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.col != b.col ? a.col < b.col : a.kind < b.kind;
    });
    // Lines are counted on the file's own bytes, even when a UTF-8 file was checked through its
    // converted text.
    rep.lines = file_lines(bytes);
    rep.pages = article::page_count(rep.slots);
    return rep;
}

// Notes are found but not counted; only errors and warnings appear in the summary.
std::string summary(const std::string& file, const ArticleReport& rep) {
    int e = 0, w = 0;
    for (const auto& f : rep.findings) {
        e += f.kind == Finding::Error;
        w += f.kind == Finding::Warning;
    }
    return file + ": " + lines_and_slots(rep.lines, rep.slots) + ", " + plural(rep.pages, "page", "pages") +
           ", " + plural(e, "error", "errors") + ", " + plural(w, "warning", "warnings");
}

// If any article is a directory or cannot be read, the result holds only its name and no articles,
// and nothing is checked.
IssueCheck check_issue(const std::string& drive_dir, const std::vector<std::string>& articles) {
    IssueCheck c;
    c.drive_dir = drive_dir;
    c.articles.resize(articles.size());
    for (size_t k = 0; k < articles.size(); ++k) {
        std::error_code ec;
        c.articles[k].file = articles[k];
        if (std::filesystem::is_directory(articles[k], ec) || !read_file(articles[k], c.articles[k].bytes)) {
            c.unreadable = articles[k];
            c.articles.clear();
            return c;
        }
    }
    // The pictures are checked once, and their backdrop, if any, is shared by the contrast checks
    // of every article.
    c.pictures = check_pictures(drive_dir);
    c.errors = c.pictures.errors;
    const Backdrop* backdrop = c.pictures.have_backdrop ? &c.pictures.backdrop : nullptr;
    for (ArticleCheck& a : c.articles) {
        a.report = check_article(a.file, a.bytes, backdrop);
        for (const auto& f : a.report.findings) c.errors += f.kind == Finding::Error;
    }
    return c;
}

// Picture notes go to `err` with the "tvmag: " prefix. Findings go to `out`, and the pictures'
// summary line only appears when there are picture findings.
void print_check(const IssueCheck& c, std::ostream& out, std::ostream& err) {
    const Pictures& pics = c.pictures;
    for (const auto& n : pics.notes) err << "tvmag: " << n << "\n";
    for (const auto& f : pics.findings) out << format(f) << "\n";
    if (!pics.findings.empty())
        out << "pictures in " << c.drive_dir << ": " << plural(pics.errors, "error", "errors") << ", "
            << plural(pics.warnings, "warning", "warnings") << "\n";
    for (const ArticleCheck& a : c.articles) {
        for (const auto& f : a.report.findings) out << format(f) << "\n";
        out << summary(a.file, a.report) << "\n";
    }
}

// Returns 2 for bad arguments or an unreadable article, 1 when any picture or article has an
// error, and 0 otherwise. With no arguments at all, the usage is shown with no message; `--drive`
// defaults to ".".
int check_main(const Args& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    if (!parse_args("check", args, p, err)) return 2;
    if (p.operands.empty()) return bad_usage("check", err, args.empty() ? "" : "no ARTICLE to check");
    IssueCheck c = check_issue(p.get("--drive", "."), p.operands);
    if (!c.unreadable.empty()) {
        err << "tvmag: cannot read " << c.unreadable << "\n";
        return 2;
    }
    print_check(c, out, err);
    return c.errors > 0 ? 1 : 0;
}

}  // namespace tvmag
