// The contents file: settings, articles with titles and languages,
// the byte order mark, and what a tool refuses, with file and line.
#include <gtest/gtest.h>

#include "formats/contents.h"
#include "support/support.h"

namespace {

// Parses the text as raw bytes under the name C.TXT, which prefixes every error message.
host::Contents parse(const std::string& text) {
    return host::parse_contents("C.TXT", std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(Contents, SettingsAndArticles) {
    // Keys match in any case, keys and values are trimmed, CRLF endings and blank lines are
    // dropped, and an article line is file, tab, title, tab, language.
    const host::Contents c = parse(
        "name=WUMa-PaXuLoM #6\r\n"
        "LANG = de\n"
        "\n"
        "Description= Das Diskmagazin auf Diskette \n"
        "VORWORT.TXT\tVorwort\n"
        "  party.txt  \n"
        "REPORT.TXT\tF\x81r Schreiberlinge: a=b\ten\n");  // '=' after a tab is a title's
    EXPECT_TRUE(c.errors.empty());
    EXPECT_EQ(c.name, "WUMa-PaXuLoM #6");
    EXPECT_EQ(c.lang, "de");
    EXPECT_EQ(c.description, "Das Diskmagazin auf Diskette");
    ASSERT_EQ(c.articles.size(), 3u);
    EXPECT_EQ(c.articles[0].file, "VORWORT.TXT");
    EXPECT_EQ(c.articles[0].title, "Vorwort");
    // Line numbers count every line from 1, the blank one too.
    EXPECT_EQ(c.articles[0].line, 5);
    // The file name is trimmed of surrounding spaces, and the title may be missing.
    EXPECT_EQ(c.articles[1].file, "party.txt");
    EXPECT_EQ(c.articles[1].title, "");
    // Without a byte order mark the bytes are kept unconverted.
    EXPECT_EQ(c.articles[2].title, "F\x81r Schreiberlinge: a=b");  // code page 437 as it stands
    EXPECT_EQ(c.articles[2].lang, "en");
}

TEST(Contents, AByteOrderMarkMakesItUtf8) {
    // After the UTF-8 byte order mark, text is converted to code page 437: ü becomes 0x81, ß 0xE1
    // and ö 0x94.
    const host::Contents c = parse("\xEF\xBB\xBFname=Gr\xC3\xBC\xC3\x9F" "e\nA.TXT\tK\xC3\xB6ln\nB.TXT\t\xE2\x82\xAC\n");
    EXPECT_EQ(c.name, "Gr\x81\xE1" "e");
    ASSERT_EQ(c.articles.size(), 1u);
    EXPECT_EQ(c.articles[0].title, "K\x94ln");
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0].rfind("C.TXT:3: a character without a code page 437 form", 0), 0u) << c.errors[0];
}

TEST(Contents, WhatAToolRefusesNamesFileAndLine) {
    // Four bad lines: an unknown key, a tag with an underscore, a language field with a space, and
    // a line that starts with the tab.
    const host::Contents c = parse("A.TXT\ntitle=Heft\nlang=de_DE\nB.TXT\tB\tx y\n\tohne Namen\n");
    ASSERT_EQ(c.errors.size(), 4u);
    EXPECT_EQ(c.errors[0], "C.TXT:2: unknown setting \"title\" (name, lang, description)");
    EXPECT_EQ(c.errors[1], "C.TXT:3: lang=de_DE is not a language tag (like de or de-AT)");
    EXPECT_EQ(c.errors[2], "C.TXT:4: \"x y\" is not a language tag (like de or de-AT)");
    EXPECT_EQ(c.errors[3], "C.TXT:5: an article line without a file name");
    ASSERT_EQ(c.articles.size(), 2u);  // the main program reads on past them
    // B.TXT stays an article even though its language was refused.
    EXPECT_EQ(c.articles[1].file, "B.TXT");
}

// Without a contents file, the article list is the .txt files with any case of extension, sorted
// by name ignoring case; other files are left out and path stays empty.
TEST(Contents, TheFolderInAnyCaseOrItsTextFilesInNameOrder) {
    tt::TempDir dir;
    dir.write("b.txt", "");
    dir.write("A.TXT", "");
    dir.write("C.Txt", "");
    dir.write("plomvex4.vxg", "");
    host::Contents c = host::read_contents(dir.path);
    ASSERT_TRUE(c.errors.empty());
    ASSERT_EQ(c.articles.size(), 3u);
    EXPECT_EQ(c.articles[0].file, "A.TXT");
    EXPECT_EQ(c.articles[1].file, "b.txt");
    EXPECT_EQ(c.articles[2].file, "C.Txt");
    EXPECT_TRUE(c.path.empty());

    dir.write("contents.TXT", "name=Heft\nc.txt\tDrei\nB.TXT\nnone.txt\nC.TXT\n");
    c = host::read_contents(dir.path);
    EXPECT_EQ(c.path, dir.path + "/contents.TXT");
    EXPECT_EQ(c.name, "Heft");
    // All four article lines stay in the list, even the two that are reported.
    ASSERT_EQ(c.articles.size(), 4u);
    EXPECT_EQ(c.articles[0].file, "C.Txt");
    EXPECT_EQ(c.articles[1].file, "b.txt");
    ASSERT_EQ(c.errors.size(), 2u);
    EXPECT_EQ(c.errors[0], c.path + ":4: no article \"none.txt\" in " + dir.path);
    EXPECT_EQ(c.errors[1], c.path + ":5: \"C.TXT\" is listed twice");

    // A contents file with settings only is an error that carries no line number.
    dir.write("contents.TXT", "name=Heft\n");
    c = host::read_contents(dir.path);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], c.path + " lists no articles");
}

}  // namespace
