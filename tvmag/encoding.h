// Code page 437 and UTF-8 for articles: one conversion, by the code page's
// one table (formats/cp437), for `convert` and for `check` (which reports on
// a UTF-8 article as the text `convert` would make of it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tvmag/tvmag.h"

namespace tvmag {

// Valid multi-byte UTF-8 at b[i] (2 to 4 bytes, no overlong forms): its
// length, else 0.
int utf8_len(const std::vector<uint8_t>& b, size_t i);

// True when the bytes are UTF-8 and not plain ASCII: a byte order mark, or
// at least one multi-byte character and no byte that is not UTF-8.
bool is_utf8_text(const std::vector<uint8_t>& b);

// The usual ASCII stand-in for a character without a code page 437 form
// ("" to leave it out), or nullptr when there is none.
const char* stand_in(char32_t c);

// A UTF-8 text as code page 437 bytes, each with the place (line, column
// in characters) of the character it came from; pos has one more entry, the
// end. A byte order mark at the start is dropped. A character without a
// code page 437 form is an error naming the stand-in --translit would use,
// or, with `translit`, replaced by it and named in a note. When the input
// is not UTF-8, `not_utf8` is the offset of its first stray byte and
// nothing is converted.
struct FromUtf8 {
    std::vector<uint8_t> bytes;
    std::vector<Pos> pos;
    std::vector<Finding> findings;
    bool bom = false;
    size_t not_utf8 = static_cast<size_t>(-1);
    Pos not_utf8_at;
};
// The author's choice for characters (--replace CHAR=TEXT): the code
// page 437 bytes written for each, noted like a stand-in.
using Replacements = std::map<char32_t, std::vector<uint8_t>>;
FromUtf8 from_utf8(const std::string& file, const std::vector<uint8_t>& in, bool translit,
                   const Replacements& replace = {});

// "CHAR=TEXT" (UTF-8) into `to`; false with the reason in `why`.
bool add_replacement(const std::string& pair, Replacements& to, std::string& why);

// Code page 437 bytes as UTF-8, every byte with its form.
std::string to_utf8(const std::vector<uint8_t>& in);

// Tabs become blanks up to the next multiple of `n` columns as the screen
// counts them (colour codes take none); `count` is how many there were.
std::vector<uint8_t> expand_tabs(const std::vector<uint8_t>& cp437, int n, int& count);

// "U+20AC"
std::string code_point(char32_t c);

}  // namespace tvmag
