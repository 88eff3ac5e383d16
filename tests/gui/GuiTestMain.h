#pragma once
// main() for a widget test: the application set up as the program sets it up.

#include <QApplication>
#include <QTest>

#include "platform/qt/Look.h"
#include "platform/qt/Program.h"

#define SOLVANE_GUI_TEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                             \
        platform::qt::prepareWebEngine();                         \
        auto qtArgv = platform::qt::toolkitArguments(argc, argv); \
        int qtArgc = static_cast<int>(qtArgv.size()) - 1;         \
        QApplication app(qtArgc, qtArgv.data());                  \
        QApplication::setQuitOnLastWindowClosed(false);           \
        QApplication::setFont(platform::qt::defaultFont());       \
        platform::qt::configureBrowsers();                        \
        TestClass test;                                           \
        return QTest::qExec(&test, argc, argv);                   \
    }
