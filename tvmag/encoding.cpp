/*
 * Checks and decodes UTF-8, turns it into code page 437 bytes with the source line and column of
 * each, and expands tabs in code page 437 text. utf8_len validates one multi-byte sequence and
 * decode builds its code point; is_utf8_text, add_replacement and from_utf8 step through their
 * input with that pair. from_utf8 picks each character's bytes in a fixed order: a --replace
 * entry, then the code page's own byte, then with --translit the stand_in text, else an error with
 * "?" in its place. expand_tabs leaves the column counting to article::walk.
 */
#include "tvmag/encoding.h"

#include <cstdio>
#include <map>

#include "formats/cp437.h"
#include "tvmag/article_model.h"

namespace tvmag {

namespace {

// Expects a sequence utf8_len accepted: the lead byte keeps its low 7 - n bits and each
// continuation byte adds 6, so C3h A9h gives (03h << 6) | 29h = E9h.
char32_t decode(const std::vector<uint8_t>& b, size_t i, int n) {
    char32_t c = n == 1 ? b[i] : b[i] & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) c = c << 6 | (b[i + static_cast<size_t>(k)] & 0x3F);
    return c;
}

}  // namespace

int utf8_len(const std::vector<uint8_t>& b, size_t i) {
    uint8_t c = b[i];
    // C0h and C1h could only start overlong forms and F5h up would pass U+10FFFF, so they,
    // continuation bytes and ASCII all give 0; callers handle ASCII themselves.
    int n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > b.size()) return 0;
    for (int k = 1; k < n; ++k)
        if ((b[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return 0;
    // Second-byte limits: E0h below A0h and F0h below 90h are overlong, EDh above 9Fh would encode
    // surrogates, F4h above 8Fh would pass U+10FFFF.
    if (c == 0xE0 && b[i + 1] < 0xA0) return 0;
    if (c == 0xED && b[i + 1] > 0x9F) return 0;
    if (c == 0xF0 && b[i + 1] < 0x90) return 0;
    if (c == 0xF4 && b[i + 1] > 0x8F) return 0;
    return n;
}

bool is_utf8_text(const std::vector<uint8_t>& b) {
    int sequences = 0;
    for (size_t i = 0; i < b.size();) {
        if (b[i] < 0x80) { ++i; continue; }
        int n = utf8_len(b, i);
        if (n == 0) return false;
        ++sequences;
        i += static_cast<size_t>(n);
    }
    // Empty or pure ASCII input gives false; a byte order mark is itself a three-byte sequence, so
    // it alone is enough.
    return sequences > 0;
}

std::string code_point(char32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "U+%04X", static_cast<unsigned>(c));
    return s;
}

const char* stand_in(char32_t c) {
    static const std::map<char32_t, const char*> kTable = {
        {0x201E, "\""}, {0x201C, "\""}, {0x201D, "\""}, {0x201F, "\""}, {0x2033, "\""},
        {0x201A, "'"},  {0x2018, "'"},  {0x2019, "'"},  {0x201B, "'"},  {0x2032, "'"}, {0x00B4, "'"},
        {0x2039, "<"},  {0x203A, ">"},
        {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"}, {0x2015, "-"}, {0x2212, "-"},
        {0x2026, "..."}, {0x20AC, "EUR"}, {0x2122, "(TM)"}, {0x00A9, "(C)"}, {0x00AE, "(R)"},
        {0x2022, "*"},  {0x2192, "->"}, {0x2190, "<-"}, {0x21D2, "=>"}, {0x00D7, "x"}, {0x00A6, "|"},
        {0x00B9, "1"},  {0x00B3, "3"},  {0x00BE, "3/4"}, {0x2030, "o/oo"}, {0x00A8, "\""}, {0x00B8, ","},
        {0x00AF, "-"},  {0x00A4, "$"},
        {0x00C6, "AE"}, {0x00E6, "ae"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0132, "IJ"}, {0x0133, "ij"},
        {0x00DE, "Th"}, {0x00FE, "th"}, {0x00DF, "ss"},
        {0x00A0, " "},  {0x2002, " "},  {0x2003, " "},  {0x2004, " "},  {0x2005, " "}, {0x2006, " "},
        {0x2007, " "},  {0x2008, " "},  {0x2009, " "},  {0x200A, " "},  {0x202F, " "},
        {0x00AD, ""},   {0x200B, ""},   {0x200C, ""},   {0x200D, ""},   {0x2060, ""},  {0xFEFF, ""},
    };
    // The table wins over the letter rule below, so U+00C6 gives "AE" where the letter table has
    // "?".
    auto it = kTable.find(c);
    if (it != kTable.end()) return it->second;
    // Latin letters with marks: the letter without them.
    static const char kLatin[] =
        "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUY??aaaaaa?ceeeeiiiidnooooo:ouuuuy?y"
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNn"
        "OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    // One two-byte slot per letter, zeroed because it is static; writing the first byte makes a
    // one-letter string that stays valid after return.
    static char letters[sizeof kLatin][2];
    // Indexed from U+00C0, "?" meaning no plain letter: U+0101 is index 65, which holds "a".
    if (c >= 0xC0 && c - 0xC0 < sizeof kLatin - 1 && kLatin[c - 0xC0] != '?') {
        letters[c - 0xC0][0] = kLatin[c - 0xC0];
        return letters[c - 0xC0];
    }
    return nullptr;
}

bool add_replacement(const std::string& pair, Replacements& to, std::string& why) {
    const std::vector<uint8_t> b(pair.begin(), pair.end());
    // The character is one ASCII byte or a valid UTF-8 sequence and must be followed at once by
    // "="; the text after it may be empty, which then writes nothing for the character.
    const int n = b.empty() ? 0 : b[0] < 0x80 ? 1 : utf8_len(b, 0);
    if (n == 0 || static_cast<size_t>(n) >= b.size() || b[static_cast<size_t>(n)] != '=') {
        why = "--replace " + pair + ": it takes one character, \"=\" and its text (like --replace '\u2605=*')";
        return false;
    }
    std::vector<uint8_t> text;
    for (size_t i = static_cast<size_t>(n) + 1; i < b.size();) {
        const int m = b[i] < 0x80 ? 1 : utf8_len(b, i);
        const int byte = m == 0 ? -1 : host::cp437_text_byte(decode(b, i, m));
        // Every text character needs a code page 437 byte and a line feed is refused, so a
        // replacement can never split a line.
        if (byte < 0 || byte == '\n') {
            why = "--replace " + pair + ": its text must be code page 437 characters on one line";
            return false;
        }
        text.push_back(static_cast<uint8_t>(byte));
        i += static_cast<size_t>(m);
    }
    // Plain assignment, so a later pair for the same character replaces an earlier one.
    to[decode(b, 0, n)] = std::move(text);
    return true;
}

FromUtf8 from_utf8(const std::string& file, const std::vector<uint8_t>& in, bool translit, const Replacements& replace) {
    FromUtf8 r;
    size_t i = 0;
    if (in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
        r.bom = true;
        i = 3;
    }
    Pos p;
    for (; i < in.size();) {
        int n = in[i] < 0x80 ? 1 : utf8_len(in, i);
        // A stray byte throws away everything converted so far; only the offset and place of the
        // first one are returned.
        if (n == 0) {
            r.not_utf8 = i;
            r.not_utf8_at = p;
            r.bytes.clear();
            r.pos.clear();
            r.findings.clear();
            return r;
        }
        char32_t c = decode(in, i, n);
        const int byte = host::cp437_text_byte(c);
        // The --replace entry is looked up first, so it overrides even a character that code page
        // 437 has.
        const auto chosen = replace.find(c);
        if (chosen != replace.end()) {
            std::string ch(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i) + n);
            r.findings.push_back({file, p.line, p.col, Finding::Note,
                                  "\"" + ch + "\" (" + code_point(c) + ") is written as " +
                                      host::cp437_to_utf8(chosen->second.data(), chosen->second.size()) + " (--replace)",
                                  "replaced"});
            for (uint8_t x : chosen->second) {
                r.bytes.push_back(x);
                r.pos.push_back(p);
            }
        } else if (byte >= 0) {
            r.bytes.push_back(static_cast<uint8_t>(byte));
            r.pos.push_back(p);
        } else {
            std::string ch(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i) + n);
            const char* s = stand_in(c);
            std::string what = "\"" + ch + "\" (" + code_point(c) + ")";
            // Unquoted: most stand-ins are quotes themselves.
            std::string as = s == nullptr ? "" : std::string(s) == " " ? "a blank" : *s ? s : "nothing";
            if (translit && s != nullptr) {
                r.findings.push_back({file, p.line, p.col, Finding::Note, what + " is written as " + as, "stand-in"});
                for (const char* q = s; *q; ++q) {
                    r.bytes.push_back(static_cast<uint8_t>(*q));
                    r.pos.push_back(p);
                }
            } else {
                Finding f{file, p.line, p.col, Finding::Error,
                          what + " has no code page 437 form" +
                              (s == nullptr ? "; choose the text written for it with --replace " +
                                                  shell_quote(ch + "=TEXT")
                                            : "; --translit writes " + as + " for it"),
                          "no-cp437-form"};
                f.stand_in = s != nullptr;
                f.ch = c;
                r.findings.push_back(std::move(f));
                // "?" holds the place of the missing form, so the output still has one byte per
                // character and later positions stay in line.
                r.bytes.push_back('?');
                r.pos.push_back(p);
            }
        }
        if (c == '\n') {
            ++p.line;
            p.col = 1;
        } else {
            ++p.col;
        }
        i += static_cast<size_t>(n);
    }
    r.pos.push_back(p);
    return r;
}

std::string to_utf8(const std::vector<uint8_t>& in) { return host::cp437_text_to_utf8(in.data(), in.size()); }

std::vector<uint8_t> expand_tabs(const std::vector<uint8_t>& in, int n, int& count) {
    std::vector<uint8_t> out;
    count = 0;
    size_t start = 0;
    while (start < in.size()) {
        size_t end = start;
        while (end < in.size() && in[end] != '\n') ++end;
        article::Line line(in.begin() + static_cast<long>(start), in.begin() + static_cast<long>(end));
        std::vector<int> blanks(line.size(), 0);  // at a tab: the blanks it becomes
        // walk gives columns in the unexpanded line; shift holds what earlier tabs added beyond
        // one column each. With n = 8 a tab at column 3 becomes 5 blanks and adds 4 to shift.
        int shift = 0;
        article::walk(line, [&](const article::Step& s) {
            if (s.kind != article::Step::Char || s.ch != '\t') return;
            int col = s.column + shift;
            blanks[s.at] = n - col % n;
            shift += blanks[s.at] - 1;
        });
        for (size_t k = 0; k < line.size(); ++k) {
            if (blanks[k] > 0) {
                out.insert(out.end(), static_cast<size_t>(blanks[k]), ' ');
                ++count;
            } else {
                out.push_back(line[k]);
            }
        }
        // A line feed is written only where one was read, so a text without a final one stays
        // without.
        if (end < in.size()) out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace tvmag
