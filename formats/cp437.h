// Code page 437, the character set of the PC's ROM font and of its printers,
// to Unicode for the host's files (text, HTML, PDF).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

extern const char32_t kCp437[256];

void append_utf8(std::string& out, char32_t c);

// Every byte as the screen draws it.
std::string cp437_to_utf8(const uint8_t* p, size_t n);
inline std::string cp437_to_utf8(const std::string& s) {
    return cp437_to_utf8(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// UTF-8 text in code page 437 (ASCII as it is); false at the first
// character without a form there, or a byte that is not UTF-8.
bool utf8_to_cp437(const std::string& in, std::string& out);
// A code page 437 text file and UTF-8, both ways, lossless: every byte is
// the character the screen draws for it, but for the bytes that shape a
// text file rather than draw on the screen: NUL, tab, line feed, form feed
// (a new sheet on the printout), carriage return and 1Ah (the end of the
// text for DOS) stay those controls.
char32_t cp437_text_char(uint8_t b);
std::string cp437_text_to_utf8(const uint8_t* p, size_t n);
// The byte of a character in such a text: its screen glyph or, for the
// bytes below 20h and 7Fh, the control itself; -1 when code page 437 has
// none (among them the glyphs of the kept controls: typed in UTF-8,
// they would act as those controls).
int cp437_text_byte(char32_t c);

// Printer bytes as text: LF CR line ends become LF, a form feed stays a form
// feed, every other byte is its code page 437 character.
std::string printer_to_utf8(const uint8_t* p, size_t n);
inline std::string printer_to_utf8(const std::vector<uint8_t>& b) { return printer_to_utf8(b.data(), b.size()); }

}  // namespace host
