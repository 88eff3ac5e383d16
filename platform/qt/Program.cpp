#include "platform/qt/Program.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

#include "platform/Forms.h"
#include "platform/Module1.h"
#include "platform/qt/Look.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/WarmUp.h"

namespace platform::qt {

namespace {

// Whether the machine offers this process a graphics device to draw with: a DRM render
// node (the hardware drivers of Mesa) or NVIDIA's control device.
bool graphicsDevicePresent() {
    const QStringList renderNodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    return !renderNodes.isEmpty() || QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

// Whether OpenGL here is drawn by the processor (Mesa's llvmpipe or softpipe, or another
// software rasterizer) rather than by a graphics card; also true when there is none.
bool openGLIsSoftware() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared) return true;
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface)) return true;
    const QByteArray renderer(reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER)));
    shared->doneCurrent();
    return renderer.isEmpty() || renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
           renderer.contains("SwiftShader") || renderer.contains("Software Rasterizer");
}

}  // namespace

void prepareWebEngine() {
    // The web engine's sandbox cannot start for root; ordinary users keep it.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!graphicsDevicePresent()) {
        // OpenGL could only be emulated by the processor here: pages are composited in
        // software (as configureBrowsers() would choose), and the toolkit loads no OpenGL
        // at all, whose emulator alone would hold some 50 MB.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
}

void configureBrowsers() {
    static bool done = false;
    if (done) return;
    done = true;
    // Without a graphics card, pages are composited in software and handed to the window
    // as images: the same pixels as through an emulated OpenGL, for much less time and
    // memory. Decided before the web engine and the first Qt Quick window start.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software") && openGLIsSoftware())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Pages play sound and video as they load, as the channel page expects.
    QWebEngineProfile::defaultProfile()->settings()->setAttribute(
        QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

std::vector<char*> toolkitArguments(int argc, char** argv) {
    // X11 first, through XWayland on a Wayland desktop, where the windows keep their
    // places and can be kept on top; Wayland itself only where there is no X server. A
    // platform the user names in QT_QPA_PLATFORM is theirs. (An argument, not the
    // environment, so that the programs started from here do not inherit the choice.)
    static char platformOption[] = "-platform";
    static char platforms[] = "xcb;wayland";
    // All pages share one renderer process: the program's pages are few and from one host,
    // and a process for each would cost memory and, for every new window, a process start.
    static char engineArgs[] = "--webEngineArgs";
    static char rendererLimit[] = "--renderer-process-limit=1";
    std::vector<char*> args(argv, argv + argc);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        args.push_back(platformOption);
        args.push_back(platforms);
    }
    args.push_back(engineArgs);
    args.push_back(rendererLimit);
    args.push_back(nullptr);
    return args;
}

int runProgram(int, char** argv, const std::function<void(Forms&)>& start) {
    prepareWebEngine();
    // The program reads no command line of its own: the toolkit gets the program name and
    // the web engine's built-in settings only.
    std::vector<char*> qtArgv = toolkitArguments(1, argv);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("solvane-tv"));
    QApplication::setFont(defaultFont());
    // The web engine starts while the first window waits for the user, not before it.
    WarmUp warmUp;
    warmUp.afterFirstWindow();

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
