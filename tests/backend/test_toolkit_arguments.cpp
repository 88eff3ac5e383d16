// The toolkit's command line the program starts with: X11 first and Wayland second, unless
// the user names a platform in QT_QPA_PLATFORM; the web engine's own settings last.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/Program.h"

namespace {

// QT_QPA_PLATFORM as a case wants it, and back as it was afterwards.
class PlatformVariable {
public:
    explicit PlatformVariable(const char* value) {
        if (const char* old = std::getenv("QT_QPA_PLATFORM")) old_ = old;
        if (value) ::setenv("QT_QPA_PLATFORM", value, 1);
        else ::unsetenv("QT_QPA_PLATFORM");
    }
    ~PlatformVariable() {
        if (old_) ::setenv("QT_QPA_PLATFORM", old_->c_str(), 1);
        else ::unsetenv("QT_QPA_PLATFORM");
    }

private:
    std::optional<std::string> old_;
};

TEST(ToolkitArguments, X11FirstUnlessTheUserNamesAPlatform) {
    const std::vector<std::string> engine = {"--webEngineArgs", "--renderer-process-limit=1"};
    struct Case {
        const char* what;
        const char* variable;   // nullptr: not set
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"not set", nullptr, {"solvane-tv", "-platform", "xcb;wayland", engine[0], engine[1]}},
        {"set empty", "", {"solvane-tv", "-platform", "xcb;wayland", engine[0], engine[1]}},
        {"wayland", "wayland", {"solvane-tv", engine[0], engine[1]}},
        {"xcb", "xcb", {"solvane-tv", engine[0], engine[1]}},
        {"offscreen", "offscreen", {"solvane-tv", engine[0], engine[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformVariable variable(c.variable);
        char name[] = "solvane-tv";
        char ignored[] = "--ignored";
        char* argv[] = {name, ignored, nullptr};
        const std::vector<char*> args = platform::qt::toolkitArguments(1, argv);
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(args.back(), nullptr);
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1), c.expected);
    }
}

}  // namespace
