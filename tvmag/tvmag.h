// tvmag: the article author's and archivist's companion to the viewer.
// Each command takes its arguments without the command name and writes to
// the given streams; the result is the process's exit status.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/read_file.h"
#include "sim/machine.h"
#include "viewer/limits.h"

namespace tvmag {

using Args = std::vector<std::string>;

int check_main(const Args& args, std::ostream& out, std::ostream& err);
int pages_main(const Args& args, std::ostream& out, std::ostream& err);
int text_main(const Args& args, std::ostream& out, std::ostream& err);
int convert_main(const Args& args, std::ostream& out, std::ostream& err);
int site_main(const Args& args, std::ostream& out, std::ostream& err);
int colours_main(const Args& args, std::ostream& out, std::ostream& err);
int tvmag_main(int argc, char** argv);

// An option a command takes: "--drive" with its argument's name ("DIR"),
// or a flag (no argument); `optional` arguments come only as --name=ARG.
struct Option {
    const char* name;
    const char* arg = nullptr;
    bool optional = false;
};

// The command table: each command's name, its one usage text (synopsis,
// what it does, options), its entry (`help` has none) and its options.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args& args, std::ostream& out, std::ostream& err);
    std::span<const Option> options;
};
const Command* find_command(const std::string& name);

// A command's arguments read by its options: each option given (the last
// value counts; a flag's is "", an optional argument left out is "") and the
// operands, in order ("--" ends the options).
struct Parsed {
    std::map<std::string, std::string> options;
    std::vector<std::pair<std::string, std::string>> given;  // every option in order, with its value
    std::vector<std::string> operands;
    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};
// False, after saying which option is wrong and why, for an option the
// command does not take or one without its argument.
bool parse_args(const std::string& command, const Args& args, Parsed& out, std::ostream& err);

// `s` as one word for a POSIX shell: as it is when it is plain, else in
// single quotes.
std::string shell_quote(const std::string& s);

// A command used wrongly: "tvmag COMMAND: WHY" (none when `why` is empty:
// the command was called bare), its usage text on `err`, and status 2.
int bad_usage(const std::string& command, std::ostream& err, const std::string& why = {});

// Where `pages` parks the pointer: the bottom left corner, below the text
// and beside the print button (the mouse stops at 0..631 x 0..463).
constexpr int kParkX = 0, kParkY = 463;

// A place in a file as an editor counts it: 1-based line and column, the
// column in characters.
struct Pos {
    int line = 1, col = 1;
};

// One finding of `check`, in the article's (or picture's) own terms. The
// commands act on its fields; `message` is only ever shown.
struct Finding {
    enum Kind { Error, Warning, Note };
    enum About { Text, Pointer, Background };  // the article, or which picture
    std::string file;
    int line = 1, col = 1;          // 1-based; columns count characters; line 0: the file as a whole
    Kind kind = Error;
    std::string message;
    std::string code;               // what it is about, a short name ("no-cp437-form", "tab", ...)
    About about = Text;
    bool stand_in = false;          // a character --translit has a stand-in for
    char32_t ch = 0;                // the character it is about, if one

    Finding() = default;
    Finding(std::string f, int l, int c, Kind k, std::string m, std::string what = {}, About of = Text)
        : file(std::move(f)), line(l), col(c), kind(k), message(std::move(m)), code(std::move(what)), about(of) {}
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

// "17 lines, 18 table slots": an article's lines as the editor counts
// them, and the table slots they fill only where those differ.
std::string lines_and_slots(int lines, int slots);

// The pages that hold text of an article filling `slots` table slots (at
// least the first).

// "A.TXT: 30 lines, 32 table slots, 2 pages, 0 errors, 1 warning" (the slots
// only when they differ from the lines).
std::string summary(const std::string& file, const ArticleReport& rep);

// The findings about one of the viewer's pictures; `pointer` picks the
// 10 x 20 pointer's rules, else the 640 x 480 background's.
std::vector<Finding> check_picture(const std::string& file, const std::vector<uint8_t>& bytes, bool pointer);

// One of the issue's two pictures as found on the drive.
struct PictureFile {
    const char* name;                // as the viewer asks for it
    std::string path;                // where the drive found it, "" when it did not
    std::vector<uint8_t> bytes;      // what was read
};

// The issue's two pictures, looked up on the drive folder as the viewer
// looks them up, each read once.
struct Pictures {
    std::vector<Finding> findings;
    int errors = 0, warnings = 0;
    std::vector<std::string> notes;  // the drive's, on names it had to choose between
    bool missing = false;           // a picture is not there: the viewer cannot start
    bool have_backdrop = false;
    Backdrop backdrop;
    PictureFile pointer{kPointerPicture, {}, {}}, background{kScreenPicture, {}, {}};
};
Pictures check_pictures(const std::string& drive_dir);

// An article as `check` read it, and what it found.
struct ArticleCheck {
    std::string file;            // as given
    std::vector<uint8_t> bytes;  // what was read
    ArticleReport report;
};

// A whole check: the pictures on the drive and each article, every file
// read once. `unreadable` names an article that could not be read (then
// nothing else is filled in).
struct IssueCheck {
    std::string drive_dir;
    Pictures pictures;
    std::vector<ArticleCheck> articles;
    int errors = 0;
    std::string unreadable;
};
IssueCheck check_issue(const std::string& drive_dir, const std::vector<std::string>& articles);

// `check`'s report: the drive's notes on `err`; the pictures' findings and
// their summary line, then each article's findings and summary, on `out`.
void print_check(const IssueCheck& c, std::ostream& out, std::ostream& err);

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
