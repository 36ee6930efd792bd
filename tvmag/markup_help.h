// The viewer's colour markup as `tvmag help markup` teaches it, with
// worked examples that `check` accepts and the viewer draws as they say.
#pragma once
#include <string>

namespace tvmag {

struct MarkupExample {
    const char* written;  // the article's line, UTF-8 for code page 437
    const char* shows;    // what the screen draws and the printout prints
    const char* colours;  // the colour of each character shown: a code's name per character ("5" start, "3" ^3, "=" as before)
};
extern const MarkupExample kMarkupExamples[3];

// The whole text of `tvmag help markup`.
std::string markup_help();

}  // namespace tvmag
