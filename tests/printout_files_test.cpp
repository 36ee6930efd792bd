// The printer's output as files: raw bytes, UTF-8 text and PDF chosen by the
// extension of --printer, one printout-NNN.pdf per printout by default, a copy
// in the temporary folder when a file cannot be written; and the folder the
// PC starts in (--drive). Runs of the built program in temporary folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/cp437.h"
#include "formats/printout.h"
#include "tests/support/sheets.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using tt::pdf_text;
using tt::sheets;
using tt::slurp;

// A 100-line article: with the printout's 7 header lines, 107 lines, one
// sheet and a half. German letters, box drawing, blank lines; the line that
// starts the second sheet is not blank.
std::string long_article() {
    std::string a;
    for (int i = 1; i <= 100; ++i) {
        // Every tenth line (i = 10, 20, … 100) is left empty, so ten of the hundred lines are
        // blank and the 90 others carry text.
        if (i % 10 == 0) {
            a += "\n";
            continue;
        }
        char buf[96];
        // %03d pads the number to three digits (1 gives "001"), which the expected line "Zeile 001
        // …" relies on; the ^3 and ^5 pairs never reach the printout, as that expected line shows.
        // The formatted line is well under the 96 bytes of buf.
        std::snprintf(buf, sizeof buf, "^3Zeile %03d  \x84\x94\x81\xE1 \x8E\x99\x9A  \xDA\xC4\xBF \xB3 \xC0\xC4\xD9 \xB0\xB1\xB2\xDB  ^5Ende",
                      i);
        a += buf;
        a += "\n";
    }
    return a;
}

// The p and d presses lead to the two printouts the tests count by their form feeds; the pauses
// give each printout time, and the last 3000 ms lets the program finish after Esc.
const char* kPrintTwice =
    "wait 1500\npress p\nwait 100\nrelease p\nwait 500\npress d\nwait 100\nrelease d\nwait 500\n"
    "press esc\nwait 50\nrelease esc\nwait 3000\n";

// One folder per Mag, shared by every run on it, so files from an earlier run (printouts, err.txt)
// are still there for the next.
struct Mag {
    tt::TempDir d;
    Mag() {
        tt::write_pictures(d);
        d.write("T.TXT", long_article());
        d.write("s.txt", kPrintTwice);
    }
    // Runs the program in the folder; stderr in err.txt.
    int run(const std::string& opts, std::string& err) const {
        std::string out;
        // The cd makes relative --printer paths, the default printout-NNN.pdf files and err.txt
        // land in the folder; opts_env_ is a shell environment prefix such as "TMPDIR=… " and must
        // end in a space.
        int st = tt::run_process("cd " + d.path + " && " + opts_env_ + TVIEWTM_BIN " --headless --script s.txt " +
                                     opts + " T.TXT 2>err.txt",
                                 out);
        err = slurp(d.path + "/err.txt");
        return st;
    }
    std::string opts_env_;
};

int pdf_pages(const std::string& pdf) {
    std::string out;
    // sed keeps only the number after "Pages:"; if pdfinfo prints nothing, atoi gives 0 and the
    // page checks fail.
    tt::run_process("pdfinfo " + pdf + " | sed -n 's/^Pages: *//p'", out);
    return std::atoi(out.c_str());
}

// What the printer received, from a run on the emulated PC in this process.
std::vector<uint8_t> printed(const Mag& m) {
    // The reference bytes come from the emulated PC run in-process with the same script; the files
    // the built program writes are compared against them.
    auto run = tt::run_viewer(m.d, {"T.TXT"}, kPrintTwice);
    EXPECT_EQ(run.result.status, 0);
    return run.result.printer;
}

// The printer's bytes as text, byte by byte, against characters typed here:
// the oracle for every .txt printout, written without the converter.
TEST(PrintoutText, EachByteAsTheCharacterThePrinterPrints) {
    // The cases fix the rules: "\n\r" becomes one "\n", a lone "\r" vanishes, NUL prints as a
    // space, 0xFF as a no-break space, and 0x0C as "\f"; control bytes 1 to 0x1F otherwise show
    // their code page 437 glyphs.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"Hallo", "Hallo"},
        {"\x84\x94\x81\xE1 \x8E\x99\x9A", "äöüß ÄÖÜ"},
        {"\x82\x8A\x85\x87\xA0\xA2\xA3\xA4\xA5", "éèàçáóúñÑ"},
        {"\xDA\xC4\xC2\xBF\xB3\xC3\xC5\xB4\xC0\xC1\xD9", "┌─┬┐│├┼┤└┴┘"},
        {"\xC9\xCD\xCB\xBB\xBA\xCC\xCE\xB9\xC8\xCA\xBC", "╔═╦╗║╠╬╣╚╩╝"},
        {"\xD5\xB8\xD6\xB7\xC6\xB5", "╒╕╓╖╞╡"},
        {"\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE", "░▒▓█▄▌▐▀■"},
        {"\xF8\xF1\xFD\xE6\xE3\xF6\xFB\xEC\x9B\x9C\x9D\xAE\xAF", "°±²µπ÷√∞¢£¥«»"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08", "☺☻♥♦♣♠•◘"},
        {"\x09\x0B\x0E\x0F\x10\x11\x12\x13", "○♂♫☼►◄↕‼"},
        {"\x14\x15\x16\x17\x18\x19\x1A\x1B", "¶§▬↨↑↓→←"},
        {"\x1C\x1D\x1E\x1F\x7F", "∟↔▲▼⌂"},
        {std::string("a\0b", 3), "a b"},
        {"\xFF", "\u00A0"},
        {"eins\n\rzwei\n\r", "eins\nzwei\n"},
        {"a\rb", "ab"},
        {"Seite 1\n\r\x0CSeite 2\x0C", "Seite 1\n\fSeite 2\f"},
    };
    // Each case is checked twice, in memory and through the file writer, in its own fresh folder.
    for (const Case& c : cases) {
        const std::vector<uint8_t> b(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(host::printer_to_utf8(b), c.text) << c.text;
        tt::TempDir d;
        std::string err;
        ASSERT_TRUE(host::write_printout_text(d.path + "/p.txt", b.data(), b.size(), err)) << err;
        EXPECT_EQ(slurp(d.path + "/p.txt"), c.text);
    }
}

TEST(PrintoutFiles, RawIsByteExactAndTextIsItsUtf8) {
    Mag m;
    std::vector<uint8_t> bytes = printed(m);
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), 0x0C), 2);
    std::string err;
    // A .prn name gives the raw bytes unchanged, form feeds and "\r" included.
    ASSERT_EQ(m.run("--printer out.prn", err), 0) << err;
    EXPECT_EQ(slurp(m.d.path + "/out.prn"), std::string(bytes.begin(), bytes.end()));
    // An upper-case .TXT still chooses text, since the extension is matched regardless of case.
    ASSERT_EQ(m.run("--printer OUT.TXT", err), 0) << err;
    std::string text = slurp(m.d.path + "/OUT.TXT");
    EXPECT_EQ(text, host::printer_to_utf8(bytes));
    EXPECT_NE(text.find("Zeile 001  äöüß ÄÖÜ  ┌─┐ │ └─┘ ░▒▓█  Ende\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // With --printer named, no default printout-NNN.pdf is made.
    EXPECT_FALSE(fs::exists(m.d.path + "/printout-001.pdf"));
}

TEST(PrintoutFiles, PdfPagesAndTextAreThePrintersSheets) {
    TT_NEED_TOOLS("pdftotext", "pdfinfo");
    Mag m;
    std::vector<uint8_t> bytes = printed(m);
    auto want = sheets(bytes);
    // At 72 lines a sheet, each printout's 107 lines fill one sheet and leave 35 on a second: 2
    // printouts × 2 sheets = 4.
    ASSERT_EQ(want.size(), 4u);  // two form feeds, each printout one sheet and a half
    std::string err;
    ASSERT_EQ(m.run("--printer out.pdf", err), 0) << err;
    EXPECT_EQ(pdf_pages(m.d.path + "/out.pdf"), 4);
    auto got = pdf_text(m.d.path + "/out.pdf");
    ASSERT_EQ(got.size(), want.size());
    for (size_t p = 0; p < want.size(); ++p) {
        ASSERT_EQ(got[p].size(), want[p].size()) << "page " << p + 1;
        for (size_t i = 0; i < want[p].size(); ++i) EXPECT_EQ(got[p][i], want[p][i]) << "page " << p + 1;
    }
    // Twelve bytes are the three-byte UTF-8 box character plus the nine ASCII characters after it.
    EXPECT_EQ(got[0][1].substr(0, 12), "│Dieser  T");
}

TEST(PrintoutFiles, EachPrintoutIsANewPdfNamedOnStandardError) {
    TT_NEED_TOOLS("pdftotext", "pdfinfo");
    Mag m;
    auto want = sheets(printed(m));
    // The existing printout-001.pdf must stay untouched, so the numbering goes on to 002 and 003.
    m.d.write("printout-001.pdf", "someone else's");
    std::string err;
    ASSERT_EQ(m.run("", err), 0) << err;
    EXPECT_EQ(slurp(m.d.path + "/printout-001.pdf"), "someone else's");
    EXPECT_EQ(err, "tviewtm: printout written to printout-002.pdf\ntviewtm: printout written to printout-003.pdf\n");
    for (const char* name : {"printout-002.pdf", "printout-003.pdf"}) {
        // Each run's two printouts land in separate files of two pages each.
        EXPECT_EQ(pdf_pages(m.d.path + "/" + name), 2) << name;
        auto got = pdf_text(m.d.path + "/" + name);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], want[0]);
        EXPECT_EQ(got[1], want[1]);
    }
    EXPECT_FALSE(fs::exists(m.d.path + "/printout-004.pdf"));
    // No name containing ".part" may remain in the folder once the run has ended; the last case
    // below makes printout-001.pdf.part a folder to block it.
    for (const auto& e : fs::directory_iterator(m.d.path))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

// A file that cannot be written: said on standard error with the copy's
// name; the copy in the temporary folder holds the printout.
TEST(PrintoutFiles, AFileThatCannotBeWrittenGoesToTheTemporaryFolder) {
    struct Case {
        const char* opts;
        const char* blocked;  // made a folder, so the file cannot be created
        const char* wanted;
        const char* ext;
        int files;
    } cases[] = {
        {"--printer nowhere/out.prn", nullptr, "nowhere/out.prn", ".prn", 1},
        {"--printer nowhere/out.txt", nullptr, "nowhere/out.txt", ".txt", 1},
        {"--printer nowhere/out.pdf", nullptr, "nowhere/out.pdf", ".pdf", 1},
        {"", "printout-001.pdf.part", "printout-001.pdf", ".pdf", 2},
    };
    for (const Case& c : cases) {
        Mag m;
        std::vector<uint8_t> bytes = printed(m);
        // TMPDIR points the temporary folder inside the test folder, so the copies can be counted
        // and none from other runs get in.
        fs::create_directory(m.d.path + "/tmp");
        if (c.blocked) fs::create_directory(m.d.path + "/" + c.blocked);
        m.opts_env_ = "TMPDIR=" + m.d.path + "/tmp ";
        std::string err;
        ASSERT_EQ(m.run(c.opts, err), 0) << err;
        std::vector<std::string> copies;
        for (const auto& e : fs::directory_iterator(m.d.path + "/tmp")) copies.push_back(e.path().string());
        // With a named --printer one copy holds both printouts (four PDF pages); in the default
        // case each printout gets its own copy of two pages.
        ASSERT_EQ(copies.size(), static_cast<size_t>(c.files)) << c.opts << "\n" << err;
        // Sorting makes copies[0] the same file on every run, whatever order the folder lists.
        std::sort(copies.begin(), copies.end());
        const std::string& copy = copies[0];
        EXPECT_EQ(fs::path(copy).extension(), c.ext);
        EXPECT_NE(err.find(std::string("tviewtm: cannot write ") + c.wanted + " ("), std::string::npos) << err;
        EXPECT_NE(err.find(copy), std::string::npos) << err;
        std::string got = slurp(copy);
        std::string ext = c.ext;
        if (ext == ".prn") {
            EXPECT_EQ(got, std::string(bytes.begin(), bytes.end()));
        } else if (ext == ".txt") {
            EXPECT_EQ(got, host::printer_to_utf8(bytes));
        } else if (tt::usable("pdfinfo", "the page count of the PDF in the temporary folder")) {
            EXPECT_EQ(pdf_pages(copy), c.files == 1 ? 4 : 2);
        }
    }
}

TEST(PrintoutFiles, SheetsOfEightyColumnsAndSeventyTwoLines) {
    struct Case {
        std::string bytes;
        std::vector<size_t> lines_per_sheet;
    } cases[] = {
        {"", {}},
        {"\r", {}},
        {"\x0C", {0}},
        {"a\n\r\x0C\x0C", {1, 0}},
        {"a\n\rb", {2}},
        {std::string(72, '\n') + "\x0C", {72}},
        {std::string(73, '\n') + "x\x0C", {72, 2}},
        {std::string(80, 'x') + "\n\r\x0C", {1}},
        {std::string(81, 'x') + "\n\r\x0C", {2}},
        {std::string(160, 'x') + "\x0C", {2}},
    };
    for (const Case& c : cases) {
        auto pages = host::print_pages(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        std::vector<size_t> got;
        for (const auto& p : pages) got.push_back(p.size());
        EXPECT_EQ(got, c.lines_per_sheet) << c.bytes.size();
        for (const auto& p : pages)
            for (const auto& l : p) EXPECT_LE(l.size(), 80u);
    }
    std::string s = "\x84\xC4\x0C";
    auto pages = host::print_pages(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"ä─"});
    EXPECT_EQ(host::print_format_for("a/b.PDF"), host::PrintFormat::Pdf);
    EXPECT_EQ(host::print_format_for("b.Txt"), host::PrintFormat::Text);
    EXPECT_EQ(host::print_format_for("b.prn"), host::PrintFormat::Raw);
    // Only a real extension counts: a bare name "pdf" has none, so it falls back to raw.
    EXPECT_EQ(host::print_format_for("pdf"), host::PrintFormat::Raw);
}

// Every character of code page 437 is real text in the PDF, drawn from a
// font that has it.
TEST(PrintoutFiles, EveryCodePage437CharacterIsTextInThePdf) {
    TT_NEED_TOOLS("pdftotext");
    // The printed bytes go into a single sheet that sheets() predicts, which the page count check
    // below relies on.
    std::vector<uint8_t> bytes = {0xDA, 0xC4, 0xBF, '\n', '\r'};  // the corner the margin is found by
    for (int b = 1; b < 256; ++b) {
        // Line ends, form feed, space and 0xFF print as blank, and pdftotext would show no
        // character for them.
        if (b == '\n' || b == '\r' || b == 0x0C || b == 0x20 || b == 0xFF) continue;  // blanks are no text
        bytes.push_back(static_cast<uint8_t>(b));
        // A line break whenever the buffer reaches a multiple of 32 bytes keeps each line well
        // inside 80 columns.
        if (bytes.size() % 32 == 0) bytes.insert(bytes.end(), {'\n', '\r'});
    }
    bytes.push_back(0x0C);
    tt::TempDir d;
    std::string err;
    ASSERT_TRUE(host::write_printout_pdf(d.path + "/all.pdf", bytes.data(), bytes.size(), err)) << err;
    auto got = pdf_text(d.path + "/all.pdf");
    auto want = sheets(bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got, want);
}

// A dated PDF is the same file whatever the clock and the time zone say.
TEST(PrintoutFiles, ADatedPdfIsTheSameInEveryTimeZone) {
    const std::vector<uint8_t> bytes = {'H', 'a', 'l', 'l', 'o', '\n', '\r', 0x0C};
    tt::TempDir d;
    std::string err, pdf[2];
    const char* zones[2] = {"UTC", "Europe/Berlin"};
    // The caller's TZ is saved so it can be put back (or unset if it had none) after the two runs.
    const char* was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    for (int i = 0; i < 2; ++i) {
        setenv("TZ", zones[i], 1);
        tzset();
        const std::string path = d.path + "/" + std::to_string(i) + ".pdf";
        // The fixed stamp is passed in, so the clock does not matter; only the zone changes
        // between the two runs.
        ASSERT_TRUE(host::write_printout_pdf(path, bytes.data(), bytes.size(), err, "2001-09-09T01:46:40Z")) << err;
        pdf[i] = slurp(path);
    }
    was ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
    EXPECT_EQ(pdf[0], pdf[1]);
    // The creation date is written in UTC with a Z suffix, so the zone leaves no trace in the
    // file.
    EXPECT_NE(pdf[0].find("/CreationDate (20010909014640Z)"), std::string::npos);
}

// --drive: the same first page from another folder as from inside the
// magazine's, with the names in another case than on the host.
TEST(PrintoutFilesDrive, AnotherFolderShowsTheSameFirstPage) {
    tt::TempDir d;
    fs::create_directories(d.path + "/mags/06");
    fs::create_directory(d.path + "/elsewhere");
    tt::TempDir pics;
    tt::write_pictures(pics);
    for (const auto& e : fs::directory_iterator(pics.path))
        fs::copy_file(e.path(), d.path + "/mags/06/" + e.path().filename().string());
    std::string article = "^2Erste Seite\n\xC4\xC4\xC4 \x84\x94\x81\n";
    std::ofstream(d.path + "/mags/06/ARTICLE.TXT", std::ios::binary) << article;
    // The %s is filled by write_script; the shot path is absolute, so each run's PNG lands in
    // d.path whichever folder it starts in.
    std::string script = "wait 2500\nshot " + d.path + "/%s.png\npress esc\nwait 50\nrelease esc\nwait 3000\n";
    auto write_script = [&](const char* shot) {
        char buf[512];
        std::snprintf(buf, sizeof buf, script.c_str(), shot);
        std::ofstream(d.path + "/" + shot + ".txt") << buf;
    };
    write_script("inside");
    write_script("absolute");
    write_script("relative");
    std::string out;
    ASSERT_EQ(tt::run_process("cd " + d.path + "/mags/06 && " TVIEWTM_BIN " --headless --script " + d.path +
                                  "/inside.txt ARTICLE.TXT",
                              out),
              0);
    // The host file is ARTICLE.TXT, yet article.txt opens it, since names match regardless of case
    // on the drive.
    ASSERT_EQ(tt::run_process("cd " + d.path + "/elsewhere && " TVIEWTM_BIN " --headless --script " + d.path +
                                  "/absolute.txt --drive " + d.path + "/mags/06 article.txt",
                              out),
              0);
    // Both the script and --drive are relative to "elsewhere", the folder the command starts in.
    ASSERT_EQ(tt::run_process("cd " + d.path + "/elsewhere && " TVIEWTM_BIN " --headless --script ../relative.txt "
                              "--drive ../mags/06 ARTICLE.TXT",
                              out),
              0);
    std::string inside = slurp(d.path + "/inside.png");
    // The size floor keeps two empty or missing PNGs from passing as equal.
    ASSERT_GT(inside.size(), 1000u);
    EXPECT_EQ(slurp(d.path + "/absolute.png"), inside);
    EXPECT_EQ(slurp(d.path + "/relative.png"), inside);
}

}  // namespace
