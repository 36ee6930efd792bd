// tvmag: the article author's and archivist's companion to the viewer.
// Each command takes its arguments without the command name and writes to
// the given streams; the result is the process's exit status.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tvmag {

using Args = std::vector<std::string>;

int check_main(const Args& args, std::ostream& out, std::ostream& err);
int pages_main(const Args& args, std::ostream& out, std::ostream& err);
int text_main(const Args& args, std::ostream& out, std::ostream& err);
int convert_main(const Args& args, std::ostream& out, std::ostream& err);
int site_main(const Args& args, std::ostream& out, std::ostream& err);
int tvmag_main(int argc, char** argv);

// Where `pages` parks the pointer: the bottom left corner, below the text
// and beside the print button (the mouse stops at 0..631 x 0..463).
constexpr int kParkX = 0, kParkY = 463;

// One finding of `check`, in the article's (or picture's) own terms.
struct Finding {
    std::string file;
    int line = 1, col = 1;          // 1-based; columns count bytes
    enum Kind { Error, Warning, Note } kind = Error;
    std::string message;
};

struct ArticleReport {
    std::vector<Finding> findings;
    int lines = 0;   // lines the viewer keeps (its lastline + 1)
    int pages = 0;   // pages that hold text (at least the first)
};

// The findings about an article's bytes (not its pictures).
ArticleReport check_article(const std::string& file, const std::vector<uint8_t>& bytes);

// The findings about one of the viewer's pictures; `pointer` picks the
// 10 x 20 pointer's rules, else the 640 x 480 background's.
std::vector<Finding> check_picture(const std::string& file, const std::vector<uint8_t>& bytes, bool pointer);

// "path:line:col: error: message"
std::string format(const Finding& f);

}  // namespace tvmag
