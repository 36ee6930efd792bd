// The built tviewtm's command line where it goes wrong: each row its
// arguments and files, the exit status, and the words its message must hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/support.h"
#include "tviewtm_version.h"

namespace {

// Waits for the viewer to start, taps Esc for 50 ms, then leaves 3 s for it to quit, inside the 10
// s the run allows after a script ends.
constexpr const char* kEsc = "wait 2500\npress esc\nwait 50\nrelease esc\nwait 3000\n";

// Statuses in the table: 2 for option and script errors, 3 when the program outlives its script, 1
// for the program's own fatal errors, and 0 for the usage line and a clean Esc.
TEST(CommandLine, ErrorPathsEndWithTheirStatusAndMessage) {
    struct Case {
        const char* what;
        std::string args;    // after the program's name, in the run's folder
        std::string script;  // s.txt, when not empty
        int status;
        std::string words;   // in standard output and error together
    } cases[] = {
        {"an unknown option", "--bogus T.TXT", "", 2, "tviewtm: unknown or incomplete machine option '--bogus'"},
        {"an option without its value", "--headless --script", "", 2,
         "tviewtm: unknown or incomplete machine option '--script'"},
        {"no script file", "--headless --script none.txt T.TXT", "", 2, "tviewtm: cannot read script none.txt"},
        {"a script that is a folder", "--headless --script dir T.TXT", "", 2, "tviewtm: cannot read script dir"},
        {"an unknown script command", "--headless --script s.txt T.TXT", "wait 10\njump 5\n", 2,
         "tviewtm: s.txt: line 2:"},
        {"a wait without its time", "--headless --script s.txt T.TXT", "wait\n", 2, "tviewtm: s.txt: line 1:"},
        {"an unknown key", "--headless --script s.txt T.TXT", "press nokey\n", 2, "tviewtm: s.txt: line 1:"},
        {"a shot with an open quote", "--headless --script s.txt T.TXT", "shot \"open.png\n", 2,
         "tviewtm: s.txt: line 1:"},
        {"a shot in text mode", "--headless --script s.txt T.TXT", "shot early.png\n", 2,
         "tviewtm: line 1: no screenshot in text mode"},
        {"a shot that cannot be written", "--headless --script s.txt T.TXT", "wait 2500\nshot nowhere/a.png\n", 2,
         "tviewtm: cannot write nowhere/a.png"},
        {"no script: stopped after 10 s", "--headless T.TXT", "", 3,
         "tviewtm: stopped: the program still ran 10 s after the script ended"},
        {"a script that ends too soon", "--headless --script s.txt T.TXT", "wait 100\n", 3,
         "tviewtm: stopped: the program still ran 10 s after the script ended"},
        {"no such drive", "--headless --drive nowhere T.TXT", "", 2, "tviewtm: --drive nowhere: no such folder"},
        {"the article a folder", "--headless -- dir", "", 1, "Kritischer Fehler: Textdatei nicht gefunden."},
        {"no article", "--headless NONE.TXT", "", 1, "Kritischer Fehler: Textdatei nicht gefunden."},
        {"no pictures", "--headless --drive bare T.TXT", "", 1, "PCX-Datei kann nicht geladen werden!"},
        {"no arguments: the usage line", "--headless", "", 0, "No gorbel for you, sucker! start plomvex!"},
        {"Esc", "--headless --script s.txt T.TXT", kEsc, 0, ""},
    };
    for (const Case& c : cases) {
        // Labels any failure from this iteration with the row's description.
        SCOPED_TRACE(c.what);
        // A fresh folder per row, so a file written for one row cannot affect the next.
        tt::TempDir d;
        // Pictures and T.TXT are present in every row, so each run fails only for the reason its
        // row names.
        tt::write_pictures(d);
        d.write("T.TXT", "Hallo\n");
        // dir serves the rows that pass a folder as the script or the article; bare holds an
        // article but no pictures.
        std::filesystem::create_directory(d.path + "/dir");
        std::filesystem::create_directory(d.path + "/bare");
        d.write("bare/T.TXT", "Hallo\n");
        // Without script text no s.txt exists, and none.txt is never written.
        if (!c.script.empty()) d.write("s.txt", c.script);
        std::string out;
        // TVIEWTM_BIN joins its neighbours as adjacent string literals; cd makes the rows'
        // relative names resolve inside the folder, and 2>&1 gathers both streams into out.
        int status = tt::run_process("cd " + d.path + " && " TVIEWTM_BIN " " + c.args + " 2>&1", out);
        EXPECT_EQ(status, c.status) << out;
        if (c.words.empty()) {
            // An empty expectation means the run printed nothing at all.
            EXPECT_EQ(out, "");
        } else {
            // Otherwise the words need only appear somewhere in the combined output.
            EXPECT_NE(out.find(c.words), std::string::npos) << out;
        }
    }
}

// Help and version go to standard output with status 0; a bad option
// writes nothing there.
TEST(CommandLine, VersionAndHelpOnStandardOutput) {
    std::string out;
    // Standard error is discarded, so out holds only standard output.
    EXPECT_EQ(tt::run_process(TVIEWTM_BIN " --version 2>/dev/null", out), 0);
    EXPECT_EQ(out, std::string("tviewtm ") + TVIEWTM_VERSION + "\n");
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        EXPECT_EQ(tt::run_process(std::string(TVIEWTM_BIN " ") + help + " 2>/dev/null", out), 0);
        // rfind from position 0 checks that the output starts with the usage line.
        EXPECT_EQ(out.rfind("usage: tviewtm [--headless]", 0), 0u) << out;
        EXPECT_NE(out.find("--drive DIR"), std::string::npos);
    }
    // The same status as the unknown-option row of the table above.
    EXPECT_EQ(tt::run_process(TVIEWTM_BIN " --bogus 2>/dev/null", out), 2);
    EXPECT_EQ(out, "");
}

}  // namespace
