#pragma once
// main() for a widget test: the application set up as the program sets it up. Without an
// X display the test cannot run: it says so in QtTest's words for a skipped check, which
// ctest then reports as skipped.

#include <QApplication>
#include <QTest>

#include <cstdio>

#include "platform/qt/Look.h"
#include "platform/qt/Program.h"

#define SOLVANE_GUI_TEST_MAIN(TestClass)                                                 \
    int main(int argc, char** argv) {                                                    \
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {                                    \
            std::printf("SKIP   : " #TestClass "::main() no X display: run it under "    \
                        "scripts/with-display\n");                                       \
            return 0;                                                                    \
        }                                                                                \
        platform::qt::prepareWebEngine();                                                \
        auto qtArgv = platform::qt::toolkitArguments(argc, argv);                        \
        int qtArgc = static_cast<int>(qtArgv.size()) - 1;                                \
        QApplication app(qtArgc, qtArgv.data());                                         \
        QApplication::setQuitOnLastWindowClosed(false);                                  \
        QApplication::setFont(platform::qt::defaultFont());                              \
        platform::qt::configureBrowsers();                                               \
        TestClass test;                                                                  \
        return QTest::qExec(&test, argc, argv);                                          \
    }
