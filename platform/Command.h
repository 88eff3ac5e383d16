#pragma once
// A program to start and its arguments. Its text form is the command line the program has
// always shown for it; the platform starts the program from the argument vector itself.

#include <string>
#include <vector>

namespace platform {

struct Command {
    std::string program;            // a bare name (searched on PATH), a relative or a full path
    std::vector<std::string> args;
    bool quoteProgram = false;      // write the program in double quotes in the text form

    // The command line: the program (quoted when asked, or when it needs it), then each
    // argument after one blank, quoted by the Windows rules only where it needs it.
    std::string commandLine() const;

    bool operator==(const Command& o) const {
        return program == o.program && args == o.args && quoteProgram == o.quoteProgram;
    }
};

// Windows quoting of one command-line word: as it stands when it has no blank, tab or
// double quote (and is not empty); otherwise in double quotes, with \" for a quote and
// the backslashes in front of a quote, or at the end, doubled.
std::string quoteWindowsArg(const std::string& word, bool force = false);

}  // namespace platform
