#pragma once
// Starting programs: from a program and an argument vector, never through a shell.

#include <string>
#include <vector>

#include "platform/Command.h"

namespace platform::qt {

// The file that would run for the command's program: "explorer" is the desktop's opener
// (xdg-open); "\" in a relative path is the folder separator; a bare name is searched on
// PATH; a relative path is taken from the current directory. "" when there is none.
std::string resolveProgram(const Command& command);

// Starts the program with its arguments and returns the process id. Throws RuntimeError
// when it cannot be started. The started program is not waited for; it is reaped when it
// ends (reapChildren).
long startProgram(const Command& command);

// Collects the programs started here that have ended; true while any still runs.
bool reapChildren();

// The folder that holds the running executable.
std::string executableFolder();

// The file-existence test: the name of path when it is an ordinary file (attributes 0;
// with 16 a folder matches too), else "".
std::string fileTest(const std::string& path, int attributes);

}  // namespace platform::qt
