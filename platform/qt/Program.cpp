#include "platform/qt/Program.h"

#include <QApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

#include "platform/Forms.h"
#include "platform/Module1.h"
#include "platform/qt/Look.h"
#include "platform/qt/QtPlatform.h"

namespace platform::qt {

void prepareWebEngine() {
    // The web engine's sandbox cannot start for root; ordinary users keep it.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void configureBrowsers() {
    // Pages play sound and video as they load, as the channel page expects.
    QWebEngineProfile::defaultProfile()->settings()->setAttribute(
        QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

int runProgram(int, char** argv, const std::function<void(Forms&)>& start) {
    prepareWebEngine();
    // The program reads no command line of its own: the toolkit gets the program name only.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("solvane-tv"));
    QApplication::setFont(defaultFont());
    configureBrowsers();

    int result = 0;
    {
        QtPlatform platform;
        Module1 module1(platform);
        Forms forms(platform, module1);
        try {
            start(forms);
            if (forms.anyLeft()) result = QApplication::exec();
        } catch (const ProcessEnded&) {
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

}  // namespace platform::qt
