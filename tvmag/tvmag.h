// tvmag: the article author's and archivist's companion to the viewer.
// Each command takes its arguments without the command name and writes to
// the given streams; the result is the process's exit status.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "formats/read_file.h"
#include "sim/machine.h"

namespace tvmag {

using Args = std::vector<std::string>;

int check_main(const Args& args, std::ostream& out, std::ostream& err);
int pages_main(const Args& args, std::ostream& out, std::ostream& err);
int text_main(const Args& args, std::ostream& out, std::ostream& err);
int convert_main(const Args& args, std::ostream& out, std::ostream& err);
int site_main(const Args& args, std::ostream& out, std::ostream& err);
int colours_main(const Args& args, std::ostream& out, std::ostream& err);
int tvmag_main(int argc, char** argv);

// The command table: each command's name, its one usage text (synopsis,
// what it does, options) and its entry; `help` has none.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};
const Command* find_command(const std::string& name);

// A command used wrongly: its usage text on `err`, and status 2.
int bad_usage(const std::string& command, std::ostream& err);

// Where `pages` parks the pointer: the bottom left corner, below the text
// and beside the print button (the mouse stops at 0..631 x 0..463).
constexpr int kParkX = 0, kParkY = 463;

// A place in a file as an editor counts it: 1-based line and column, the
// column in characters.
struct Pos {
    int line = 1, col = 1;
};

// One finding of `check`, in the article's (or picture's) own terms.
struct Finding {
    std::string file;
    int line = 1, col = 1;          // 1-based; columns count characters; line 0: the file as a whole
    enum Kind { Error, Warning, Note } kind = Error;
    std::string message;
};

// What the reader sees behind the text: the background picture's palette
// as the fade-in leaves it in the DAC, and the first page's text area.
struct Backdrop {
    std::array<uint8_t, 768> dac{};  // 6-bit components
    std::vector<uint8_t> pixels;     // 640 x 400, the text area; empty when not known
};

// The chart `colours --png` draws, in the palette and the ROM font: four
// columns of 64 entries (160 x 16 pixels each) on colour 0, each with a
// swatch (x 1-14), its number and codes, and "Text" in its colour (x 104-135).
sim::Picture colour_chart(const Backdrop& b);

// The WCAG contrast ratio of two palette entries (1 to 21).
double contrast(const Backdrop& b, uint8_t fg, uint8_t bg);
// "colour 17 (40, 12, 255)": the entry and its 8-bit RGB.
std::string colour_name(const Backdrop& b, uint8_t i);

struct ArticleReport {
    std::vector<Finding> findings;
    int lines = 0;   // the file's lines, as an editor counts them
    int slots = 0;   // slots of the viewer's line table they fill (its lastline + 1)
    int pages = 0;   // pages that hold text (at least the first)
};

// The findings about an article's bytes (not its pictures); with a backdrop
// also the text that cannot be read on it.
ArticleReport check_article(const std::string& file, const std::vector<uint8_t>& bytes,
                            const Backdrop* backdrop = nullptr);

// "A.TXT: 30 lines, 32 table slots, 2 pages, 0 errors, 1 warning" (the slots
// only when they differ from the lines).
std::string summary(const std::string& file, const ArticleReport& rep);

// The findings about one of the viewer's pictures; `pointer` picks the
// 10 x 20 pointer's rules, else the 640 x 480 background's.
std::vector<Finding> check_picture(const std::string& file, const std::vector<uint8_t>& bytes, bool pointer);

// The two pictures, looked up on the drive folder as the viewer
// looks them up.
struct Pictures {
    std::vector<Finding> findings;
    int errors = 0, warnings = 0;
    std::vector<std::string> notes;  // the drive's, on names it had to choose between
    bool missing = false;           // a picture is not there: the viewer cannot start
    bool have_backdrop = false;
    Backdrop backdrop;
};
Pictures check_pictures(const std::string& drive_dir);

// `pages`: every page of `article` as the viewer shows it, written to
// `outdir` as page-NN.png and index.html (`lang`: its language, if known).
// Refuses an article or pictures with errors unless `force`. The result is
// an exit status.
int write_pages(const std::string& drive_dir, const std::string& article, const std::string& outdir, bool force,
                std::ostream& out, std::ostream& err, const std::string& lang = {});

// The errors `check` finds, told on `err`; true when there are none or the
// command is forced (`pages`, `text`).
bool errors_allow(const std::vector<Finding>& found, const std::string& article, bool force, std::ostream& err);

using host::read_file;  // formats/read_file.h
std::string plural(int n, const char* one, const char* many);

// "path:line:col: error: message" ("path: error: message" for line 0)
std::string format(const Finding& f);

}  // namespace tvmag
