/*
 * Declares a window that owns its widgets through top_ and answers later requests from maps filled
 * while it was built. The definition, the event receiver and the handle table are held by
 * reference, so all three must outlive it.
 */
#pragma once
// A live window built from its stored definition on Qt Widgets.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>

#include "platform/LiveWindow.h"
#include "platform/qt/Controls.h"

class QAction;

namespace platform::qt {

class HandleTable;

class QtWindow final : public LiveWindow {
public:
    QtWindow(const FormDefinition& def, WindowEvents& events, HandleTable& handles);
    ~QtWindow() override;

    void show() override;
    bool isVisible() const override;
    std::int32_t hWnd() override;
    std::int32_t iconHandle() override;
    std::string menuCaption(const std::string& entry) const override;
    void setMenuCaption(const std::string& entry, const std::string& caption) override;
    WebBrowser& browser(const std::string& name) override;
    Inet& inet(const std::string& name) override;

    TopLevel* widget() const { return top_; }

private:
    void buildMenu(const std::vector<MenuDef>& entries, QWidget* bar);
    void buildControls(const std::string& container, QWidget* parent);
    QWidget* buildControl(const ControlDef& c, QWidget* parent);
    void applyColours();
    QRect pixels(const Rect& r) const;

    const FormDefinition& def_;
    WindowEvents& events_;
    HandleTable& handles_;
    double dpi_ = 96;
    // Turns null by itself if the widget is deleted elsewhere, which the destructor and
    // isVisible() check for. The plain widget pointers below belong to its tree and do not.
    QPointer<TopLevel> top_;
    ClientArea* client_ = nullptr;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, BrowserControl*> browsers_;
    std::map<std::string, std::unique_ptr<Inet>> inets_;
    // Tab index and widget, sorted once by the constructor.
    std::vector<std::pair<int, QWidget*>> tabOrder_;
    // Run again on each palette change; they point at widgets and into def_.
    std::vector<std::function<void()>> colourBindings_;
};

}  // namespace platform::qt
