// Command lines: the text form of the programs the windows start.

#include <gtest/gtest.h>

#include "platform/Address.h"
#include "platform/Command.h"

using platform::Command;

// A program is quoted when the third member is true, even without a blank in its path; otherwise
// it stands bare. Arguments are quoted only when they hold a blank or are empty, since a bare
// empty one would vanish. A quote inside gets a backslash, and a closing backslash is doubled only
// inside quotes, where it would otherwise escape the final quote.
TEST(CommandLine, TextForms) {
    struct Case {
        Command command;
        const char* line;
    };
    const Case cases[] = {
        {{"explorer", {"http://tv.solvane.example"}}, "explorer http://tv.solvane.example"},
        {{"explorer", {"http://h/guestbook/Index.asp"}}, "explorer http://h/guestbook/Index.asp"},
        {{"files\\snapshot.exe", {}}, "files\\snapshot.exe"},
        {{"/opt/tv/update.exe", {"update"}, true}, "\"/opt/tv/update.exe\" update"},
        {{"/opt/solvane tv/update.exe", {"update"}, true}, "\"/opt/solvane tv/update.exe\" update"},
        {{"/opt/a\"b/update.exe", {"update"}, true}, "\"/opt/a\\\"b/update.exe\" update"},
        {{"/opt/dir\\/update.exe", {"update"}, true}, "\"/opt/dir\\/update.exe\" update"},
        {{"prog", {"two words", ""}}, "prog \"two words\" \"\""},
        {{"prog", {"ends\\", "a b\\"}}, "prog ends\\ \"a b\\\\\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.command.commandLine(), c.line);
}

TEST(CommandLine, BrowserAddressesWithoutASchemeAreHttp) {
    struct Case {
        const char* given;
        const char* loaded;
    };
    const Case cases[] = {
        {"tv.solvane.example/tv/index.htm", "http://tv.solvane.example/tv/index.htm"},
        {"127.0.0.1:18364/tv/zu364/index.htm", "http://127.0.0.1:18364/tv/zu364/index.htm"},
        {"localhost:8080/tv/index.htm", "http://localhost:8080/tv/index.htm"},
        {"about:blank", "about:blank"},
        {"http://h/x", "http://h/x"},
        {"HTTPS://h/x", "HTTPS://h/x"},
        {"file:///tmp/x.htm", "file:///tmp/x.htm"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::browserAddress(c.given), c.loaded) << c.given;
}
