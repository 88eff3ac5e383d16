#pragma once
// The toolkit widgets that stand for the definitions' controls.

#include <functional>

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "platform/Components.h"
#include "platform/Definition.h"
#include "platform/ReloadBudget.h"

namespace platform::qt {

// A label: opaque or transparent, clicks reported once per click (a double click is one).
class LabelControl final : public QLabel {
    Q_OBJECT
public:
    LabelControl(const ControlDef& def, QWidget* parent);
    void applyColours();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const ControlDef& def_;
    bool pressed_ = false;
};

// A shape: a (rounded) rectangle with its border and fill.
class ShapeControl final : public QWidget {
    Q_OBJECT
public:
    ShapeControl(const ControlDef& def, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ControlDef& def_;
};

// A page that refuses the page's requests for new windows.
class BrowserPage final : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// The embedded web browser. When the process that renders its page ends abnormally
// (killed, out of memory, a crash), it loads its last address again by itself, within
// its reload budget: the address it was last navigated to or the link the user followed.
class BrowserControl final : public QWebEngineView, public WebBrowser {
    Q_OBJECT
public:
    explicit BrowserControl(QWidget* parent);
    void Navigate(const std::string& address) override;

    // Its window is going: from now on it loads nothing more by itself.
    void stopRecovering() { recovering_ = false; }

private:
    void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status);

    QUrl lastAddress_;
    ReloadBudget budget_;
    bool recovering_ = true;
};

// The client area: the window's back colour and picture beneath its controls.
class ClientArea final : public QWidget {
    Q_OBJECT
public:
    ClientArea(const FormDefinition& def, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const FormDefinition& def_;
    QPixmap picture_;
};

// The top-level window: reports the close box instead of closing by itself, and
// re-applies the system colours when the palette changes.
class TopLevel final : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    std::function<void()> onClose;
    std::function<void()> onPaletteChange;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace platform::qt
