// The program's drive: names found as DOS finds them, in a host folder or in
// memory, and the viewer started on pictures with DOS's upper-case names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/pc.h"
#include "tests/support/support.h"

namespace {

std::string read_all(const char* name, const char* mode = "rb") {
    std::string s;
    PcFile* f = pc_fopen(name, mode);
    if (!f) return "<none>";
    for (int c; (c = pc_fgetc(f)) != PC_EOF;) s += static_cast<char>(c);
    pc_fclose(f);
    return s;
}

TEST(Drive, HostFolderNamesIgnoreCase) {
    struct Case {
        std::vector<std::string> files;  // each holds its own name
        std::string asked, got, note;
    } cases[] = {
        {{"plomvex3.vxg"}, "plomvex3.vxg", "plomvex3.vxg", ""},
        {{"PLOMVEX3.VXG"}, "plomvex3.vxg", "PLOMVEX3.VXG", ""},
        {{"PlomVex3.Vxg"}, "PLOMVEX3.VXG", "PlomVex3.Vxg", ""},
        {{"ARTICLE.TXT", "article.txt"}, "article.txt", "article.txt", ""},
        {{"Article.txt", "ARTICLE.TXT"}, "article.TXT", "ARTICLE.TXT", "article.TXT: took ARTICLE.TXT (also there: Article.txt)"},
        {{"Sub/Inner.TXT"}, "SUB\\inner.txt", "Sub/Inner.TXT", ""},
        {{"a.txt"}, "b.txt", "<none>", ""},
        {{"Sub/x"}, "sub", "<none>", ""},  // a directory is no file
    };
    for (const Case& c : cases) {
        tt::TempDir dir;
        for (const auto& f : c.files) {
            std::filesystem::create_directories(std::filesystem::path(dir.path + "/" + f).parent_path());
            dir.write(f, f);
        }
        for (bool root : {false, true}) {  // a folder, and drive C:'s root
            tt::Bound b;
            root ? b.m.drive.set_root(dir.path) : b.m.drive.set_folder(dir.path);
            EXPECT_EQ(read_all(c.asked.c_str()), c.got) << c.asked;
            std::vector<std::string> notes = b.m.drive.take_notes();
            EXPECT_EQ(notes.size(), c.note.empty() ? 0u : 1u) << c.asked;
            EXPECT_EQ(notes.empty() ? "" : notes.back(), c.note) << c.asked;
        }
    }
}

// --drive DIR is drive C:'s root: every name, with or without a drive letter,
// either separator, "..", a host's absolute path or a link, stays inside it.
// Without it (a folder) the host's names are taken as given.
TEST(Drive, RootOfDriveCHoldsEveryName) {
    namespace fs = std::filesystem;
    tt::TempDir top;  // top/A.TXT and top/outside/ lie outside the drive
    const std::string root = top.path + "/drive", out = top.path + "/outside";
    fs::create_directories(root + "/Sub/Deeper");
    fs::create_directories(out);
    top.write("A.TXT", "above");
    top.write("outside/SECRET.TXT", "secret");
    top.write("drive/A.TXT", "a");
    top.write("drive/Sub/Inner.TXT", "inner");
    top.write("drive/Sub/Deeper/D.TXT", "d");
    fs::create_directory_symlink("Sub", root + "/inlink");
    fs::create_directory_symlink("../outside", root + "/outlink");
    fs::create_symlink("../outside/SECRET.TXT", root + "/outfile");
    fs::create_symlink(out + "/SECRET.TXT", root + "/abslink");
    fs::create_symlink("Sub/Inner.TXT", root + "/infile");

    struct Case {
        std::string name, on_drive, in_folder;  // what each opens
    } cases[] = {
        {"A.TXT", "a", "a"},
        {"a.txt", "a", "a"},
        {"C:\\A.TXT", "a", "<none>"},
        {"c:\\a.txt", "a", "<none>"},
        {"C:A.TXT", "a", "<none>"},
        {"C:/A.TXT", "a", "<none>"},
        {"\\A.TXT", "a", "<none>"},
        {"/A.TXT", "a", "<none>"},
        {"D:\\A.TXT", "<none>", "<none>"},
        {"C:\\SUB\\INNER.TXT", "inner", "<none>"},
        {"C:SUB\\INNER.TXT", "inner", "<none>"},
        {"sub/deeper/../inner.txt", "inner", "inner"},
        {"SUB\\.\\Deeper\\d.txt", "d", "d"},
        {"/Sub/Inner.TXT", "inner", "<none>"},
        {"..\\A.TXT", "a", "above"},
        {"../../../../../../../../A.TXT", "a", "<none>"},
        {"\\..\\A.TXT", "a", "<none>"},
        {"C:\\..\\..\\A.TXT", "a", "<none>"},
        {"C:..\\A.TXT", "a", "<none>"},
        {"SUB\\..\\..\\A.TXT", "a", "above"},
        {"../outside/SECRET.TXT", "<none>", "secret"},
        {"..\\..\\outside\\secret.txt", "<none>", "<none>"},
        {"SUB\\..\\..\\OUTSIDE\\SECRET.TXT", "<none>", "secret"},
        {out + "/SECRET.TXT", "<none>", "secret"},   // a host's absolute path
        {root + "/A.TXT", "<none>", "a"},           // ... is a path on the drive
        {"INLINK\\INNER.TXT", "inner", "inner"},     // a link that stays inside
        {"infile", "inner", "inner"},
        {"OUTLINK\\SECRET.TXT", "<none>", "secret"}, // links out of the drive
        {"outlink/../A.TXT", "<none>", "above"},      // not followed: no folder there
        {"OUTFILE", "<none>", "secret"},
        {"ABSLINK", "<none>", "secret"},
        {"SUB", "<none>", "<none>"},                 // a directory is no file
        {"C:\\", "<none>", "<none>"},
        {"C:", "<none>", "<none>"},
        {"..", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        tt::Bound b;
        b.m.drive.set_root(root);
        EXPECT_EQ(read_all(c.name.c_str()), c.on_drive) << "--drive: " << c.name;
        b.m.drive.set_folder(root);
        EXPECT_EQ(read_all(c.name.c_str()), c.in_folder) << "folder: " << c.name;
    }
    std::printf("drive table: %zu names, each on the drive and in a folder\n", std::size(cases));
}

// The command line's --drive is that drive: an article named from its root.
TEST(Drive, CommandLineDriveTakesDosNames) {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("T.TXT", "Hallo\n");
    d.write("s.txt", "wait 1500\npress esc\nwait 50\nrelease esc\nwait 2000\n");
    for (const char* name : {"T.TXT", "C:\\\\T.TXT", "C:t.txt", "..\\\\..\\\\T.TXT"}) {
        std::string out;
        int st = tt::run_process("cd " + d.path + " && " TVIEWTM_BIN " --headless --script s.txt --drive " + d.path +
                                     " " + name + " 2>&1",
                                 out);
        EXPECT_EQ(st, 0) << name << ": " << out;
        EXPECT_EQ(out, "") << name;
    }
}

TEST(Drive, FilesInMemory) {
    tt::Bound b;
    b.m.drive.use_memory();
    b.m.drive.put("ARTICLE.TXT", {'a', '\r', '\n', 0x1A, 'z'});
    EXPECT_EQ(read_all("article.txt", "r"), "a\n");
    EXPECT_EQ(read_all("Article.Txt", "rb"), std::string("a\r\n\x1A" "z"));
    EXPECT_EQ(read_all("missing.txt"), "<none>");
    PcFile* f = pc_fopen("ARTICLE.TXT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc_fseek(f, -2, PC_SEEK_END), 0);
    EXPECT_EQ(pc_fgetc(f), 0x1A);
    EXPECT_EQ(pc_fseek(f, -9, PC_SEEK_END), -1);
    EXPECT_EQ(pc_fgetc(f), 'z');
    pc_fclose(f);
}

TEST(Drive, ViewerFindsUpperCasePicturesAndArticle) {
    tt::TempDir lower, upper;
    tt::write_pictures(lower);
    tt::write_pictures(upper);
    for (const char* n : {"plomvex3.vxg", "plomvex4.vxg"}) {
        std::string u = n;
        for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::filesystem::rename(upper.path + "/" + n, upper.path + "/" + u);
    }
    lower.write("article.txt", "Hello\n");
    upper.write("ARTICLE.TXT", "Hello\n");
    const char* script = "wait 3000\nshot a.png\npress esc\nwait 10\nrelease esc\nwait 3000\n";
    tt::Run a = tt::run_viewer(lower, {"article.txt"}, script);
    tt::Run b = tt::run_viewer(upper, {"article.txt"}, script);
    ASSERT_EQ(b.result.console, "");
    ASSERT_EQ(a.shots.size(), 1u);
    ASSERT_EQ(b.shots.size(), 1u);
    EXPECT_EQ(a.shots[0].pixels, b.shots[0].pixels);
    EXPECT_EQ(a.shots[0].dac, b.shots[0].dac);
}

}  // namespace

namespace {

// On the command line the drive's note goes to standard error, before what
// the program writes after it.
TEST(Drive, TheCommandLineSaysWhichNameItTook) {
    tt::TempDir d;
    d.write("Article.txt", "a\n");
    d.write("ARTICLE.TXT", "b\n");
    std::string out;
    int status = tt::run_process("cd " + d.path + " && " + TVIEWTM_BIN + " --headless -- article.TXT 2>&1", out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "tviewtm: article.TXT: took ARTICLE.TXT (also there: Article.txt)\n"
                   "PCX-Datei kann nicht geladen werden!");
}

}  // namespace
