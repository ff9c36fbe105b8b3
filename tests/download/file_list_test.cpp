// File-list replies: which lines name files, their URLs and the local names they may take.
#include "core/download/file_list.h"

#include <gtest/gtest.h>

namespace kadexa::order {
namespace {

TEST(FileList, UrlsBeginAtHttpAndOtherLinesDoNotCount) {
    const std::string reply =
        "order 1234\r\n"
        "file: http://dl1/files/[X]r47_ford.zip\r\n"
        "\n"
        "help: https://dl1/help/[Y]b.html\n"
        "no address here\n"
        "xhttp://dl1/files/[Z]c.zip";
    EXPECT_EQ(file_urls(reply), (std::vector<std::string>{"http://dl1/files/[X]r47_ford.zip",
                                                          "http://dl1/files/[Z]c.zip"}))
        << "a line holding only https: names no file";
    EXPECT_TRUE(file_urls("BN_EMPTYITEM\n").empty());
    EXPECT_EQ(get_http_part("a http:b https:c"), "http:b https:c");
    EXPECT_EQ(get_http_part("a https:c http:b"), "http:b");
    EXPECT_EQ(get_http_part("see https://help"), "");
    EXPECT_EQ(get_http_part("Status=Downloading"), "");
}

TEST(FileList, LocalNameIsTheTailFromTheBracket) {
    EXPECT_EQ(get_bracket_part("http://dl1/files/[X]r47_ford.zip"), "[X]r47_ford.zip");
    // The cut is made at the first "/[", so a later slash stays in the result. Refusing such a
    // name is left to check_local_name.
    EXPECT_EQ(get_bracket_part("http://dl1/a/[X]b/[Y]c.zip"), "[X]b/[Y]c.zip");
    EXPECT_EQ(get_bracket_part("http://dl1/files/ford.zip"), "");
}

TEST(FileList, NamesThatWouldLeaveTheOrderFolderAreRefused) {
    struct Case {
        std::string_view url;
        NameCheck check;
        std::string_view why;
    };
    // A name can break several rules at once, and these rows fix which one is reported:
    // "[X]/../../etc/passwd" also holds slashes, yet it gives ParentLevel and not Subfolder.
    constexpr Case kCases[] = {
        {"http://h/f/[X]r47_ford.zip", NameCheck::Ok, "a plain name"},
        {"http://h/f/[X]a..b.zip", NameCheck::Ok, "dots inside a name are no level"},
        {"http://h/f/ford.zip", NameCheck::NoName, "no \"/[\": no name at all"},
        {"http://h/f/[X]/../../etc/passwd", NameCheck::ParentLevel, "\"..\" levels"},
        {"http://h/f/[X]\\..\\..\\boot.ini", NameCheck::ParentLevel, "\"..\" with backslashes"},
        {"http://h/f/[X]/..", NameCheck::ParentLevel, "a last \"..\" level"},
        {"http://h/f/[X]\\C:\\x.zip", NameCheck::DrivePrefix, "a drive after the bracket"},
        {"http://h/f/[X]/sub/x.zip", NameCheck::Subfolder, "a folder the thread would not make"},
        {"http://h/f/[X]a\x01.zip", NameCheck::BadCharacter, "a control character"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(check_local_name(get_bracket_part(c.url)), c.check);
    }
    // These go straight to check_local_name because a tail cut by get_bracket_part begins with "["
    // and could not start with a slash or a drive.
    EXPECT_EQ(check_local_name("/etc/passwd"), NameCheck::Rooted);
    EXPECT_EQ(check_local_name("\\\\server\\share"), NameCheck::Rooted);
    EXPECT_EQ(check_local_name("C:\\x.zip"), NameCheck::DrivePrefix);
    EXPECT_EQ(check_local_name(".."), NameCheck::ParentLevel);
    for (NameCheck c : {NameCheck::NoName, NameCheck::ParentLevel, NameCheck::Rooted,
                        NameCheck::DrivePrefix, NameCheck::Subfolder, NameCheck::BadCharacter})
        EXPECT_FALSE(name_check_text(c).empty());
}

TEST(FileList, LinesSplitAsAStringListLoadsThem) {
    EXPECT_EQ(split_lines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A closing line break ends the last line and opens no new one: "a\n\nb\n" gives three lines,
    // while the empty line in the middle is kept.
    EXPECT_EQ(split_lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(split_lines("").empty());
}

}  // namespace
}  // namespace kadexa::order
