/*
 * Turns a stored form definition into live Qt widgets and passes their events back by control
 * name. The constructor's order matters: controls are built first, because the tab order and the
 * colours work on lists that building fills, and size and position come last, because they need
 * the menu bar's height. Menu entries, browsers and Inet controls are kept in maps by name, and
 * looking up an unknown name throws.
 */
#include "platform/qt/QtWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include "platform/Errors.h"
#include "platform/qt/ComponentFactory.h"
#include "platform/qt/HandleTable.h"
#include "platform/qt/Icons.h"
#include "platform/qt/Look.h"

namespace platform::qt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QtWindow::QtWindow(const FormDefinition& def, WindowEvents& events, HandleTable& handles)
    : def_(def), events_(events), handles_(handles) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen dpi_ stays 96, where 15 twips make one pixel (1440 to the inch). The
    // horizontal value also serves for heights.
    if (screen) dpi_ = screen->logicalDotsPerInchX();

    // CustomizeWindowHint drops the default title bar buttons, so just those named here are asked
    // for. Qt::Widget is zero and adds nothing when the form has no minimize button.
    top_ = new TopLevel(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                     (def.minButton ? Qt::WindowMinimizeButtonHint : Qt::Widget));
    top_->setObjectName(qs(def.className));
    top_->setWindowTitle(qs(def.caption));
    // Closing must leave the widget alive: the destructor disposes of it, and a close request is
    // first handed to events_.
    top_->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!def.icon.empty()) top_->setWindowIcon(pictureIcon(qs(def.icon)));
    top_->onClose = [this] { events_.onCloseRequested(); };
    top_->onPaletteChange = [this] { applyColours(); };

    const QSize clientSize(twipsToPixels(def.clientWidth, dpi_), twipsToPixels(def.clientHeight, dpi_));
    client_ = new ClientArea(def, top_);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(clientSize);
    // The window's font is for its controls; title and menu bar keep the desktop's.
    if (def.font) client_->setFont(font(*def.font));
    top_->setCentralWidget(client_);

    if (!def.menu.empty()) buildMenu(def.menu, top_->menuBar());
    // top_ has no parent, and a constructor that throws gets no destructor call, so without this
    // catch the widgets made so far would leak.
    try {
        buildControls("", client_);
    } catch (...) {
        // A control that cannot be created takes its window with it.
        delete top_;
        throw;
    }

    // Stable, so that controls with equal tab indexes keep the order they were built in. Indexes 1
    // and 0 become 0 and 1, and the loop then links each widget to its successor.
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);

    // Frames get their colours here for the first time; building them only recorded how to colour
    // them.
    applyColours();

    // Fixed border: the window can be neither resized nor maximized.
    const int menuHeight = def.menu.empty() ? 0 : top_->menuBar()->heightForWidth(clientSize.width());
    // Qt answers -1 when a widget has no height for a width; that counts as no menu bar.
    const QSize windowSize(clientSize.width(), clientSize.height() + std::max(menuHeight, 0));
    top_->setFixedSize(windowSize);

    QPoint corner;
    if (def.placement == Placement::CenterScreen && screen) {
        // The menu bar counts towards the height. A window of 331 x 226 pixels on a 1920 x 1080
        // screen at the origin has its centre at (959, 539) and its corner at (794, 426).
        corner = screen->geometry().center() - QPoint(windowSize.width() / 2, windowSize.height() / 2);
    } else {
        // The stored corner is the client area's, so the window starts higher by the menu bar: a
        // top of 1500 twips at 96 dpi is 100, and a menu bar of 22 puts the window at 78.
        corner = QPoint(twipsToPixels(def.left, dpi_), twipsToPixels(def.top, dpi_) - menuHeight);
    }
    top_->setGeometry(QRect(corner, windowSize));
}

QtWindow::~QtWindow() {
    if (!top_) return;
    // The widget outlives this object until deleteLater takes effect, and both callbacks capture
    // this, so they are cleared before anything else.
    top_->onClose = nullptr;
    top_->onPaletteChange = nullptr;
    // Playback and pages end with the window, now; the widgets themselves go once the
    // running event is over (the window may be deleted from inside one of its own events).
    // No player is part of a running event, so the players go at once: a player's
    // destruction ends its playback; stop() would seek back to the start first, and the
    // player would open the file on the web host anew.
    for (QMediaPlayer* player : top_->findChildren<QMediaPlayer*>()) delete player;
    for (auto& [name, view] : browsers_) {
        view->stopRecovering();
        view->page()->setAudioMuted(true);
    }
    top_->hide();
    top_->deleteLater();
}

// Positions and extents are converted separately. At 96 dpi {1920, 2040, 2895, 1215} becomes 128,
// 136, 193 and 81 pixels.
QRect QtWindow::pixels(const Rect& r) const {
    return QRect(twipsToPixels(r.left, dpi_), twipsToPixels(r.top, dpi_), twipsToPixels(r.width, dpi_),
                 twipsToPixels(r.height, dpi_));
}

// An entry with sub-entries becomes a QMenu, which this method then fills by calling itself with
// the menu as bar; an entry without becomes an action that reports its click by name. Either kind
// is stored in actions_, so a submenu's caption can be changed as well. If a name occurs twice,
// the later entry replaces the earlier in the map.
void QtWindow::buildMenu(const std::vector<MenuDef>& entries, QWidget* bar) {
    for (const MenuDef& m : entries) {
        QAction* action = nullptr;
        if (!m.items.empty()) {
            auto* menu = new QMenu(qs(m.caption), bar);
            menu->setObjectName(qs(m.name));
            buildMenu(m.items, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(qs(m.caption), bar);
            const std::string name = m.name;
            QObject::connect(action, &QAction::triggered, [this, name] { events_.onClick(name); });
        }
        action->setObjectName(qs(m.name));
        bar->addAction(action);
        actions_[m.name] = action;
    }
}

// Works down the container names: the empty name stands for the client area, and a Frame, once
// placed, has its own controls built inside it. Rectangles therefore count from the corner of the
// enclosing frame.
void QtWindow::buildControls(const std::string& container, QWidget* parent) {
    // Bottom first, so that each widget lies above those made before it.
    for (const ControlDef* c : paintOrder(def_, container)) {
        QWidget* w = buildControl(*c, parent);
        if (!w) continue;
        w->setObjectName(qs(c->name));
        QRect r = pixels(c->rect);
        // A label that sizes itself keeps its corner and takes its caption's extent.
        if (c->kind == ControlKind::Label && c->autoSize) r.setSize(w->sizeHint());
        w->setGeometry(r);
        if (c->kind == ControlKind::Frame) buildControls(c->name, w);
    }
    // Inet controls have no widget, so buildControl returns null for them. They are made here, in
    // the outermost call alone, or each frame would make them again.
    if (container.empty()) {
        for (const ControlDef& c : def_.controls)
            if (c.kind == ControlKind::Inet) inets_[c.name] = makeInet(c.state);
    }
}

// Makes the widget and connects its events; the caller sets its object name and geometry. Null
// means there is nothing to place.
QWidget* QtWindow::buildControl(const ControlDef& c, QWidget* parent) {
    const std::string name = c.name;
    switch (c.kind) {
    case ControlKind::Frame: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::NoFrame);
        frame->setAutoFillBackground(true);
        // The colour is resolved anew at each run, so a system colour follows the desktop's
        // palette. The lambda refers to the control's definition, which must outlive the window.
        colourBindings_.push_back([frame, &c] {
            QPalette p = frame->palette();
            p.setColor(QPalette::Window, resolve(c.back, QApplication::palette().color(QPalette::Window)));
            frame->setPalette(p);
        });
        return frame;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(qs(c.caption), parent);
        // Enter and Space press the focused button; no button is the window's default.
        button->setAutoDefault(true);
        button->setDefault(false);
        // A negative tab index keeps the button from taking the focus, by click or by key, and out
        // of tabOrder_.
        button->setFocusPolicy(c.tabIndex >= 0 ? Qt::StrongFocus : Qt::NoFocus);
        if (c.font) button->setFont(font(*c.font));
        QObject::connect(button, &QPushButton::clicked, [this, name] { events_.onClick(name); });
        if (c.tabIndex >= 0) tabOrder_.emplace_back(c.tabIndex, button);
        return button;
    }
    case ControlKind::Label: {
        auto* label = new LabelControl(c, parent);
        // Has to be set before buildControls asks a self-sizing label for its sizeHint, which
        // depends on the font.
        if (c.font) label->setFont(font(*c.font));
        QObject::connect(label, &LabelControl::clicked, [this, name] { events_.onClick(name); });
        colourBindings_.push_back([label] { label->applyColours(); });
        return label;
    }
    case ControlKind::Image: {
        auto* image = new QLabel(parent);
        // A name that matches no resource gives a null pixmap and an empty label, not an error.
        image->setPixmap(QPixmap(QStringLiteral(":/pictures/") + qs(c.picture)));
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        image->setScaledContents(false);
        return image;
    }
    case ControlKind::Shape:
        return new ShapeControl(c, parent);
    case ControlKind::WebBrowser: {
        auto* view = new BrowserControl(parent);
        // A browser can take the focus but is not entered in tabOrder_, so show() does not pick
        // it.
        view->setFocusPolicy(c.tabIndex >= 0 ? Qt::StrongFocus : Qt::NoFocus);
        browsers_[c.name] = view;
        return view;
    }
    case ControlKind::MediaPlayer:
        return makeMediaPlayer(parent, c.state);
    case ControlKind::Inet:
        return nullptr;
    }
    return nullptr;
}

// Runs at the end of construction and on each palette change. The callback is installed before
// client_ exists, hence the null check. Shapes have no binding and are simply repainted.
void QtWindow::applyColours() {
    for (auto& bind : colourBindings_) bind();
    if (client_) client_->update();
    if (top_)
        for (QWidget* w : top_->findChildren<ShapeControl*>()) w->update();
}

void QtWindow::show() {
    top_->show();
    top_->raise();
    top_->activateWindow();
    // The constructor has sorted the list, so the front is the lowest tab index.
    if (!tabOrder_.empty()) tabOrder_.front().second->setFocus(Qt::OtherFocusReason);
}

bool QtWindow::isVisible() const { return top_ && top_->isVisible(); }

// winId() creates the native window if there is none yet. SetWindowPos casts the number back
// through an unsigned type, so a negative value still finds its widget.
std::int32_t QtWindow::hWnd() { return static_cast<std::int32_t>(top_->winId()); }

std::int32_t QtWindow::iconHandle() { return handles_.iconHandle(top_->windowIcon()); }

std::string QtWindow::menuCaption(const std::string& entry) const {
    auto it = actions_.find(entry);
    if (it == actions_.end()) throw RuntimeError(kErrInvalidProcedureCall, "没有菜单项 " + entry);
    return it->second->text().toStdString();
}

void QtWindow::setMenuCaption(const std::string& entry, const std::string& caption) {
    auto it = actions_.find(entry);
    if (it == actions_.end()) throw RuntimeError(kErrInvalidProcedureCall, "没有菜单项 " + entry);
    it->second->setText(qs(caption));
}

WebBrowser& QtWindow::browser(const std::string& name) {
    auto it = browsers_.find(name);
    if (it == browsers_.end()) throw RuntimeError(kErrInvalidProcedureCall, "没有浏览器控件 " + name);
    return *it->second;
}

Inet& QtWindow::inet(const std::string& name) {
    auto it = inets_.find(name);
    if (it == inets_.end()) throw RuntimeError(kErrInvalidProcedureCall, "没有网络控件 " + name);
    return *it->second;
}

}  // namespace platform::qt
