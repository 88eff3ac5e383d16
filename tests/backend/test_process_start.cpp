// Starting programs and testing for files on the real system, in a temporary folder.

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/qt/ProcessStart.h"

namespace fs = std::filesystem;
using platform::Command;
using platform::qt::fileTest;
using platform::qt::resolveProgram;
using platform::qt::startProgram;

namespace {

// A temporary folder that is the current directory while the test runs.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/solvane-start-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        old_ = fs::current_path();
        fs::current_path(root_);
        // An unset PATH is kept as an empty string, since a std::string must not be made from a
        // null pointer.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        // Goes back before the folder is removed; otherwise the process would be left in a
        // directory that no longer exists and the next current_path() would fail.
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    // A script that writes its arguments, one a line, to <log>.
    fs::path recorder(const fs::path& where, const fs::path& log) {
        fs::create_directories(where.parent_path());
        // The script writes to a .tmp file and renames it at the end. waitForLines takes the log's
        // existence as the sign that it is complete, so writing straight to it could give half the
        // lines.
        std::ofstream(where) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
                             << ".tmp'\nmv '" << log.string() << ".tmp' '" << log.string() << "'\n";
        fs::permissions(where, fs::perms::owner_all);
        return where;
    }
    // Gives up after 10 seconds and returns no lines, so a program that never ran fails the
    // comparison instead of hanging the test.
    static std::vector<std::string> waitForLines(const fs::path& log) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(log) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path root_, old_;
    std::string oldPath_;
};

}  // namespace

TEST_F(InFolder, FileTestMatchesOrdinaryFilesOnly) {
    fs::create_directories("files/snapshot.exe");   // a folder of that name
    std::ofstream("files/cameradll.dll") << "x";
    std::ofstream("plain.txt") << "x";
    fs::create_symlink("nowhere", "files/dangling.exe");
    // A link's target counts from the folder the link is in, hence the "../" to reach plain.txt
    // from files.
    fs::create_symlink("../plain.txt", "files/linked.exe");
    struct Case {
        const char* path;
        int attributes;
        const char* result;
    };
    // Attributes 0 leaves the folder out and 16 lets it in. Links are judged by what they lead to,
    // so linked.exe matches and dangling.exe does not. A match gives the last part of the path
    // alone, whichever slash was used.
    const Case cases[] = {
        {"files\\cameradll.dll", 0, "cameradll.dll"},
        {"files/cameradll.dll", 0, "cameradll.dll"},
        {"files\\snapshot.exe", 0, ""},
        {"files\\snapshot.exe", 16, "snapshot.exe"},
        {"files\\dangling.exe", 0, ""},
        {"files\\linked.exe", 0, "linked.exe"},
        {"files\\missing.exe", 0, ""},
        {"nofolder\\snapshot.exe", 0, ""},
        {"plain.txt", 0, "plain.txt"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fileTest(c.path, c.attributes), c.result) << c.path;
}

TEST_F(InFolder, ProgramsAreFoundAsTheirNamesSay) {
    const fs::path bin = root_ / "bin";
    recorder(bin / "xdg-open", root_ / "x.log");
    recorder(bin / "tool", root_ / "t.log");
    recorder(root_ / "files" / "snapshot.exe", root_ / "s.log");
    ::setenv("PATH", ("/nonexistent::" + bin.string()).c_str(), 1);
    // The search has to get past a folder that does not exist and an empty PATH entry before it
    // reaches bin. The name explorer is looked up as xdg-open.
    EXPECT_EQ(resolveProgram(Command{"explorer", {"http://h"}}), (bin / "xdg-open").string());
    EXPECT_EQ(resolveProgram(Command{"tool", {}}), (bin / "tool").string());
    // A name with a folder in it is not searched for in PATH; it stays relative, with its
    // backslash turned.
    EXPECT_EQ(resolveProgram(Command{"files\\snapshot.exe", {}}), "files/snapshot.exe");
    EXPECT_EQ(resolveProgram(Command{(root_ / "files/snapshot.exe").string(), {}}),
              (root_ / "files/snapshot.exe").string());
    EXPECT_EQ(resolveProgram(Command{"missing", {}}), "");
    EXPECT_EQ(resolveProgram(Command{"files\\missing.exe", {}}), "");
}

TEST_F(InFolder, StartedProgramsGetExactlyTheirArgumentsWithNoShellBetween) {
    // Folder names with blanks, quotes and shell syntax change nothing about what runs.
    for (const std::string folder : {"with blanks", "quote\"d", "$(touch pwned); `x`"}) {
        const fs::path dir = root_ / folder;
        const fs::path log = root_ / "args.log";
        // A log left from the round before would satisfy waitForLines at once and hide a program
        // that never ran.
        fs::remove(log);
        const fs::path updater = recorder(dir / "update.exe", log);
        const Command command{updater.string(), {"update"}, true};
        EXPECT_GT(startProgram(command), 0);
        EXPECT_EQ(waitForLines(log), std::vector<std::string>{"update"}) << folder;
        // The third folder's name would create this file in the current directory if a shell ever
        // expanded it.
        EXPECT_FALSE(fs::exists(root_ / "pwned"));
    }
    const fs::path log = root_ / "x.log";
    recorder(root_ / "bin" / "xdg-open", log);
    ::setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    // PATH still has the system's folders because the recorder script itself calls mv. The blank
    // and the semicolon must arrive inside one argument, so the log has a single line.
    startProgram(Command{"explorer", {"http://h/a b;c"}});
    EXPECT_EQ(waitForLines(log), std::vector<std::string>{"http://h/a b;c"});
}

TEST_F(InFolder, AProgramThatCannotStartRaisesAnError) {
    // Keeps its default permissions, without the right to execute, so it is found but refused.
    std::ofstream("notexec") << "#!/bin/sh\n";
    // Executable but without a "#!" line. The system cannot run such a file itself, and falling
    // back to a shell, as execvp does, would start it and fail this row.
    std::ofstream("noshebang") << "echo hi\n";
    fs::permissions("noshebang", fs::perms::owner_all);
    fs::create_directories("adir");
    ::setenv("PATH", root_.c_str(), 1);
    struct Case {
        Command command;
        int number;
    };
    const Case cases[] = {
        {{"explorer", {"http://h"}}, platform::kErrFileNotFound},
        {{"files\\snapshot.exe", {}}, platform::kErrFileNotFound},
        {{"./notexec", {}}, platform::kErrPermissionDenied},
        {{"./adir", {}}, platform::kErrPermissionDenied},
        {{"./noshebang", {}}, platform::kErrInvalidProcedureCall},
    };
    for (const auto& c : cases) {
        try {
            startProgram(c.command);
            ADD_FAILURE() << c.command.commandLine() << " started";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.command.commandLine();
        }
    }
}

TEST_F(InFolder, EndedProgramsAreReaped) {
    std::ofstream("quick") << "#!/bin/sh\nexit 0\n";
    fs::permissions("quick", fs::perms::owner_all);
    const long pid = startProgram(Command{"./quick", {}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Goes on while reapChildren still reports a child; the deadline keeps a program that never
    // ends from blocking the test.
    while (platform::qt::reapChildren() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(platform::qt::reapChildren());
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that was
    // not waited for still does, and kill would then return 0.
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "no zombie left";
}
