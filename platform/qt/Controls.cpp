/*
 * Draws labels, shapes and the window background, and turns toolkit events into clicks, close
 * requests and page reloads. The label, the shape and the client area hold references to their
 * definitions and resolve colours from them, so the definitions must outlive the widgets. In the
 * browser, Navigate and followed links set the last address, and a renderer's abnormal end loads
 * it again if the budget and the recovering_ flag allow.
 */
#include "platform/qt/Controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include "platform/Address.h"
#include "platform/qt/Icons.h"
#include "platform/qt/Look.h"
#include "platform/qt/Program.h"

namespace platform::qt {

LabelControl::LabelControl(const ControlDef& def, QWidget* parent) : QLabel(parent), def_(def) {
    setText(QString::fromStdString(def.caption));
    // Otherwise Qt guesses the format and may render a caption that contains tags as rich text.
    setTextFormat(Qt::PlainText);
    const Qt::Alignment horizontal = def.alignment == Align::Center  ? Qt::AlignHCenter
                                     : def.alignment == Align::Right ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignTop);
    // Automatic sizing wins: a definition that asks for both gets no wrapping.
    setWordWrap(def.wordWrap && !def.autoSize);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(def.opaque);
    setMargin(0);
    setIndent(0);
    applyColours();
}

// Takes its fallbacks from the application's palette, not from the label's own, which already
// holds the colours of an earlier call. Calling it again therefore picks up changed system
// colours.
void LabelControl::applyColours() {
    const QPalette app = QApplication::palette();
    QPalette p = palette();
    p.setColor(QPalette::Window, resolve(def_.back, app.color(paletteRole(COLOR_BTNFACE))));
    p.setColor(QPalette::WindowText, resolve(def_.fore, app.color(paletteRole(COLOR_BTNTEXT))));
    setPalette(p);
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(event);
}

void LabelControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is no new click.
    // (The base class would take it for a press.)
    pressed_ = false;
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs press and release of the left button on the label; letting go outside its
    // rectangle cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, with the flag cleared and the base class done, so a slot that runs its own
    // event loop finds no press pending.
    if (click) emit clicked();
}

ShapeControl::ShapeControl(const ControlDef& def, QWidget* parent) : QWidget(parent), def_(def) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void ShapeControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(resolve(def_.borderColour, palette().color(QPalette::WindowText)));
    pen.setWidth(1);
    // Numbers not listed here, 1 among them, give a solid line.
    pen.setStyle(def_.borderStyle == 5   ? Qt::DashDotDotLine
                 : def_.borderStyle == 4 ? Qt::DashDotLine
                 : def_.borderStyle == 3 ? Qt::DotLine
                 : def_.borderStyle == 2 ? Qt::DashLine
                 : def_.borderStyle == 0 ? Qt::NoPen
                                         : Qt::SolidLine);
    painter.setPen(pen);
    // Without a fill colour the painter keeps its default of no brush, and what lies beneath shows
    // through.
    if (def_.fillColour.isSet())
        painter.setBrush(resolve(def_.fillColour, Qt::transparent));
    // A one-pixel pen is centred on the outline, so half a pixel of inset keeps it whole and sharp
    // at the edges. A 100 by 40 widget gives a box of 99 by 39 and a corner radius of 39 / 8 =
    // 4.875.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (def_.shape == 4 || def_.shape == 5) {
        const qreal radius = std::min(box.width(), box.height()) / 8.0;
        painter.drawRoundedRect(box, radius, radius);
    } else {
        painter.drawRect(box);
    }
}

// A null page tells the engine that no window is opened for the request.
QWebEnginePage* BrowserPage::createWindow(WebWindowType) { return nullptr; }

namespace {
// The browsers' shared settings are in place before the first view is made.
QWidget* withBrowsersConfigured(QWidget* parent) {
    // Passing the parent through lets this run while the base class's argument is evaluated, ahead
    // of the view's constructor.
    configureBrowsers();
    return parent;
}
}  // namespace

BrowserControl::BrowserControl(QWidget* parent) : QWebEngineView(withBrowsersConfigured(parent)) {
    setPage(new BrowserPage(this));
    setContextMenuPolicy(Qt::NoContextMenu);
    // A link the user followed is the page to come back to.
    connect(page(), &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // An empty address is not kept, so the last usable one stays available for a reload.
        if (!url.isEmpty()) lastAddress_ = url;
    });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { rendererEnded(status); });
}

void BrowserControl::Navigate(const std::string& address) {
    lastAddress_ = QUrl(QString::fromStdString(browserAddress(address)), QUrl::TolerantMode);
    // Only this path resets the budget. A reload after a renderer's end calls setUrl directly, or
    // it would renew its own allowance each time.
    budget_.reset();
    setUrl(lastAddress_);
}

void BrowserControl::rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status) {
    // These tests come before take(), so an end that leads to no reload uses up none of the
    // budget.
    if (status == QWebEnginePage::NormalTerminationStatus || !recovering_ || lastAddress_.isEmpty()) return;
    if (!budget_.take(ReloadBudget::Clock::now())) return;
    // After the engine has dealt with the ended process; not inside its signal.
    QTimer::singleShot(0, this, [this] {
        // Tested again because stopRecovering may have been called since the timer was set. With
        // this as the context object, the timer's call is dropped if the control is destroyed
        // first.
        if (recovering_) setUrl(lastAddress_);
    });
}

ClientArea::ClientArea(const FormDefinition& def, QWidget* parent) : QWidget(parent), def_(def) {
    if (!def.picture.empty())
        picture_ = pictureIcon(QString::fromStdString(def.picture)).pixmap(256);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), resolve(def_.back, palette().color(QPalette::Window)));
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
}

void TopLevel::closeEvent(QCloseEvent* event) {
    // The forms module unloads the window; the toolkit does not close it on its own.
    event->ignore();
    // With no callback set, a close request has no effect at all.
    if (onClose) onClose();
}

void TopLevel::changeEvent(QEvent* event) {
    if ((event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) &&
        onPaletteChange)
        onPaletteChange();
    QMainWindow::changeEvent(event);
}

}  // namespace platform::qt
