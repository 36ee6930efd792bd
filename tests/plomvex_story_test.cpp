// Stories of a reader of a whole issue: the list over the cover, a title
// chosen by keys or by a click, the viewer on it, back to the list, leaving.
// Each run is scripted input in, the screen's text, pixels and console out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "host/common/screen_text.h"
#include "tests/support/support.h"

namespace {

constexpr int W = 640;

std::string key(const std::string& k) { return "press " + k + "\nwait 100\nrelease " + k + "\nwait 100\n"; }
const std::string kSettle = "wait 1500\n";  // a fade-in and a little more
const std::string kSwitch = "wait 2500\n";  // a fade-out, the next program's fade-in
const std::string kAside = "mouse 600 380\nwait 50\n";  // the pointer off the text
std::string click(int x, int y) {
    return "mouse " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 20\nbutton left down\nwait 100\nbutton left up\nwait 100\n";
}
// The centre of the list's row for title i (0-based) when the list starts at its top.
int row_y(int i) { return (4 + i) * 16 + 8; }

std::string article(const std::string& first_line) {
    std::string t = first_line + "\n";
    for (int i = 1; i < 30; ++i) t += "^3Zeile " + std::to_string(i) + " von " + first_line + "\n";
    return t;
}

struct Issue {
    tt::TempDir dir;
    Issue() { tt::write_pictures(dir); }
    tt::Run run(const std::string& script, int (*entry)(int, char**) = plomvex_program,
                const std::vector<std::string>& args = {}) {
        return tt::run_viewer(dir, args, script, [](sim::Machine& m) { m.programs["TVIEWTM.EXE"] = tviewtm_program; },
                              sim::Card::standard(), entry);
    }
};

// The three-article issue most stories read.
struct Three : Issue {
    Three() {
        dir.write("CONTENTS.TXT", "name=BITPOST Nr. 3\nlang=de\ncolour=blue\n\nEINS.TXT\tErster Artikel\n"
                                  "zwei.txt\tZweiter Artikel\tde\nDREI.TXT\n");
        dir.write("EINS.TXT", article("Das ist der erste"));
        dir.write("ZWEI.TXT", article("Das ist der zweite"));
        dir.write("DREI.TXT", article("Das ist der dritte"));
    }
};

std::vector<std::string> lines(const sim::Picture& p) {
    std::vector<std::string> out;
    std::istringstream in(host::screen_text(p));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The trimmed text of the list's rows, and which row shows the bar.
std::vector<std::string> titles(const sim::Picture& p) {
    std::vector<std::string> out, all = lines(p);
    for (size_t r = 4; r < 22 && r < all.size(); ++r) {
        std::string l = all[r];
        l.erase(0, std::min(l.size(), l.find_first_not_of(" \u2551")));  // the frame's ║
        size_t end = l.find("\u2551");
        if (end != std::string::npos) l.erase(end);
        l.erase(l.find_last_not_of(' ') + 1);
        if (!l.empty()) out.push_back(l);
    }
    return out;
}
int bar_row(const sim::Picture& p) {
    for (int r = 4; r < 22; ++r)
        if (p.pixels[static_cast<size_t>(r * 16) * W + 8 * 8] == 2) return r - 4;
    return -1;
}

TEST(PlomvexStory, ListsTheTitlesInOrderUnderTheIssuesName) {
    Three issue;
    auto run = issue.run(kSettle + "shot a\n" + key("esc") + "wait 1500\n");
    ASSERT_EQ(run.shots.size(), 1u);
    auto all = lines(run.shots[0]);
    ASSERT_GT(all.size(), 23u);
    EXPECT_NE(all[1].find("BITPOST Nr. 3"), std::string::npos);
    EXPECT_EQ(titles(run.shots[0]), (std::vector<std::string>{"1  Erster Artikel", "2  Zweiter Artikel", "3  DREI"}));
    EXPECT_EQ(bar_row(run.shots[0]), 0);
    EXPECT_NE(all[23].find("Enter lesen"), std::string::npos);
    // Esc: faded out, the mode it started in and text mode 3 back, status 0.
    EXPECT_EQ(run.result.end, host::SessionResult::Exited);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_FALSE(run.mode.graphics);
    EXPECT_EQ(run.mode.number, 3);
}

TEST(PlomvexStory, OpensTheChosenArticleAsTheViewerShowsItThenListsTheNext) {
    Three issue;
    auto run = issue.run(kSettle + key("down") + key("enter") + kSwitch + "shot viewer\n" + key("esc") + kSwitch +
                         "shot back\n" + key("esc") + "wait 1500\n");
    ASSERT_EQ(run.shots.size(), 2u);
    auto direct = issue.run(kSettle + "shot a\n" + key("esc") + "wait 1500\n", tviewtm_program, {"ZWEI.TXT"});
    ASSERT_EQ(direct.shots.size(), 1u);
    EXPECT_EQ(run.shots[0].pixels, direct.shots[0].pixels);
    EXPECT_EQ(run.shots[0].dac, direct.shots[0].dac);
    EXPECT_EQ(bar_row(run.shots[1]), 2);  // the next one, the third
    EXPECT_EQ(run.result.status, 0);
    EXPECT_FALSE(run.mode.graphics);
}

struct Case {
    const char* name;
    std::string script;       // after the list has come up
    std::string first_line;   // the viewer's first line, "" for the list
    int bar;                  // the list's bar, when the list shows
};

TEST(PlomvexStory, KeysAndClicksChooseAndOpen) {
    const Case cases[] = {
        {"click on the third", click(200, row_y(2)), "Das ist der dritte", -1},
        {"end, enter", key("end") + key("enter"), "Das ist der dritte", -1},
        {"keypad 2 twice, keypad 8", key("kp2") + key("kp2") + key("kp8"), "", 1},
        {"up at the top stays", key("up"), "", 0},
        {"down past the end stays", key("pgdn") + key("down"), "", 2},
        {"home after end", key("end") + key("home"), "", 0},
        {"a click off the list", click(20, row_y(1)), "", 0},
        {"a click pulled off its title", "mouse 200 " + std::to_string(row_y(1)) +
             "\nwait 20\nbutton left down\nwait 100\nmouse 200 300\nwait 50\nbutton left up\nwait 100\n", "", 1},
    };
    for (const Case& c : cases) {
        Three issue;
        auto run = issue.run(kSettle + c.script + kSwitch + kAside + "shot a\n" + key("esc") + "wait 1500\n" + key("esc") + "wait 1500\n");
        ASSERT_EQ(run.shots.size(), 1u) << c.name;
        auto all = lines(run.shots[0]);
        if (!c.first_line.empty()) {
            ASSERT_FALSE(all.empty()) << c.name;
            EXPECT_EQ(all[0], c.first_line) << c.name;
        } else {
            EXPECT_EQ(bar_row(run.shots[0]), c.bar) << c.name;
        }
        EXPECT_EQ(run.result.status, 0) << c.name;
    }
}

TEST(PlomvexStory, AMissingArticleGivesTheViewersMessageThenTheListAgain) {
    Three issue;
    issue.dir.write("CONTENTS.TXT", "FEHLT.TXT\tGibt es nicht\nEINS.TXT\tErster Artikel\n");
    auto run = issue.run(kSettle + key("enter") + kSwitch + key("space") + kSwitch + "shot a\n" + key("esc") +
                         "wait 1500\n");
    EXPECT_EQ(run.result.console,
              "Kritischer Fehler: Textdatei nicht gefunden.\nWeiter mit einer beliebigen Taste ...");
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(titles(run.shots[0]), (std::vector<std::string>{"1  Gibt es nicht", "2  Erster Artikel"}));
    EXPECT_EQ(bar_row(run.shots[0]), 1);
    EXPECT_EQ(run.result.status, 0);
}

TEST(PlomvexStory, BadIssuesAreSaidInWords) {
    struct Bad {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* console;
    };
    const Bad cases[] = {
        {"no articles at all", {}, "Kritischer Fehler: Diese Ausgabe enth\x84lt keine Artikel.\n"},
        {"contents naming none", {{"CONTENTS.TXT", "name=Leer\n\n"}, {"A.TXT", "x\n"}},
         "Kritischer Fehler: Diese Ausgabe enth\x84lt keine Artikel.\n"},
        {"a broken cover", {{"A.TXT", "x\n"}, {"PLOMVEX.PCX", std::string(2000, '\x0A')}},
         "Kritischer Fehler: Titelbild PLOMVEX.PCX ist besch\x84\x64igt.\n"},
    };
    for (const Bad& c : cases) {
        Issue issue;
        for (const auto& [name, bytes] : c.files) issue.dir.write(name, bytes);
        auto run = issue.run("wait 500\n");
        EXPECT_EQ(run.result.console, c.console) << c.name;
        EXPECT_EQ(run.result.status, 1) << c.name;
        EXPECT_FALSE(run.mode.graphics) << c.name;
    }
}

TEST(PlomvexStory, FortyArticlesWithoutContentsScrollInNameOrder) {
    Issue issue;
    for (int i = 40; i >= 1; --i) {
        std::string n = std::to_string(100 + i).substr(1);
        issue.dir.write((i % 2 ? "teil" : "TEIL") + n + (i % 3 ? ".TXT" : ".txt"), article("Teil " + n));
    }
    issue.dir.write("NOTIZ.DOC", "not an article\n");
    auto run = issue.run(kSettle + "shot top\n" + key("end") + "shot end\n" + key("pgup") + "shot pgup\n" +
                         key("enter") + kSwitch + kAside + "shot viewer\n" + key("esc") + kSwitch + key("esc") + "wait 1500\n");
    ASSERT_EQ(run.shots.size(), 4u);
    auto top = titles(run.shots[0]);
    ASSERT_EQ(top.size(), 18u);
    EXPECT_EQ(top.front(), "1  TEIL01");
    EXPECT_EQ(top.back(), "18  TEIL18");
    auto end = titles(run.shots[1]);
    ASSERT_EQ(end.size(), 18u);
    EXPECT_EQ(end.front(), "23  TEIL23");
    EXPECT_EQ(end.back(), "40  TEIL40");
    EXPECT_EQ(bar_row(run.shots[1]), 17);
    // The marks in the frame: more below at the top, more above at the end.
    EXPECT_NE(lines(run.shots[0])[22].find("\u25BC"), std::string::npos);
    EXPECT_EQ(lines(run.shots[0])[3].find("\u25B2"), std::string::npos);
    EXPECT_NE(lines(run.shots[1])[3].find("\u25B2"), std::string::npos);
    EXPECT_EQ(bar_row(run.shots[2]), 0);  // 18 up from the 40th: the 22nd, now the first shown
    EXPECT_EQ(titles(run.shots[2]).front(), "22  TEIL22");
    EXPECT_EQ(lines(run.shots[3])[0], "Teil 22");
}

TEST(PlomvexStory, LongTitlesAreCutWithAMark) {
    Issue issue;
    std::string longtitle(70, 'x');
    issue.dir.write("CONTENTS.TXT", "A.TXT\t" + longtitle + "\n");
    issue.dir.write("A.TXT", "a\n");
    auto run = issue.run(kSettle + "shot a\n" + key("esc") + "wait 1500\n");
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(titles(run.shots[0]), (std::vector<std::string>{"1  " + std::string(55, 'x') + "..."}));
}

}  // namespace

namespace {

// The list waits for input as the viewer does: it only polls the BIOS's
// keyboard buffer and the mouse, so the window and the page can rest.
TEST(PlomvexStory, TheListOnlyWaitsForInput) {
    Three issue;
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(issue.dir.path);
    sim::Machine m;
    m.programs["TVIEWTM.EXE"] = tviewtm_program;
    bool waits = false;
    {
        sim::Program prog(m, plomvex_program, {"plomvex"});
        for (uint64_t t = 1'500'000; t <= 2'000'000 && !waits; t += 20'000) {
            prog.run_until(t);
            waits = m.waits_for_input();
        }
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(waits);
}

}  // namespace

namespace {

// The command's front builds the viewer for the issue: the name CONTENTS.TXT
// gives goes into the viewer's issue field, so its printout names the issue.
TEST(PlomvexStory, TheCommandNamesTheIssueInTheViewersPrintout) {
    Three issue;
    issue.dir.write("s.txt", kSettle + key("enter") + kSwitch + key("p") + "wait 3000\n" + key("esc") + kSwitch +
                                 key("esc") + "wait 2000\n");
    std::string out;
    int st = tt::run_process(std::string(PLOMVEX_BIN) + " --headless --script " + issue.dir.path + "/s.txt --printer " +
                                 issue.dir.path + "/out.prn --drive " + issue.dir.path,
                             out);
    EXPECT_EQ(st, 0);
    std::string prn = tt::slurp(issue.dir.path + "/out.prn");
    EXPECT_NE(prn.find("BITPOST Nr. 3"), std::string::npos);
    EXPECT_EQ(prn.find("WUMa-PaXuLoM"), std::string::npos);
    EXPECT_NE(prn.find("Das ist der erste"), std::string::npos);
}

}  // namespace
