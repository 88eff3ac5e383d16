#pragma once
// Runs the program on the real platform: the toolkit, the first window, the message loop.

#include <functional>
#include <vector>

namespace platform {
class Forms;
}

namespace platform::qt {

// What the web engine needs before the application object exists: its sandbox stays on
// unless the effective user is root, where it cannot start; on a machine without a
// graphics device, software compositing and no OpenGL.
void prepareWebEngine();

// The toolkit's command line: argv's argc arguments, the platforms to try (X11, then
// Wayland) unless QT_QPA_PLATFORM names one, then the web engine's built-in settings;
// ends with a null pointer, as a C argument vector does.
std::vector<char*> toolkitArguments(int argc, char** argv);

// The settings the program's browsers share, and how their pages are drawn; after the
// application object exists. Runs once; every browser calls it before it is made.
void configureBrowsers();

// Creates the application, hands the forms module to start (which creates the first
// window), and runs the message loop while any window is left. Only argv[0] is read.
int runProgram(int argc, char** argv, const std::function<void(Forms&)>& start);

}  // namespace platform::qt
