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
        tt::Bound b;
        b.m.drive.set_folder(dir.path);
        EXPECT_EQ(read_all(c.asked.c_str()), c.got) << c.asked;
        std::vector<std::string> notes = b.m.drive.take_notes();
        EXPECT_EQ(notes.size(), c.note.empty() ? 0u : 1u) << c.asked;
        EXPECT_EQ(notes.empty() ? "" : notes.back(), c.note) << c.asked;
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
