#pragma once
// Runs the program on the real platform: the toolkit, the first window, the message loop.

#include <functional>

namespace platform {
class Forms;
}

namespace platform::qt {

// What the web engine needs before the application object exists: its sandbox stays on
// unless the effective user is root, where it cannot start.
void prepareWebEngine();

// The settings the program's browsers share; after the application object exists.
void configureBrowsers();

// Creates the application, hands the forms module to start (which creates the first
// window), and runs the message loop while any window is left. Only argv[0] is read.
int runProgram(int argc, char** argv, const std::function<void(Forms&)>& start);

}  // namespace platform::qt
