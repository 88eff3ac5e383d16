/*
 * A fake platform that puts the windows' calls into one shared log, raises scripted failures and
 * hands back scripted answers. Message boxes, starts, window creation and transfer requests are
 * logged before a scripted failure is thrown, so a failed call still leaves its line. A created
 * window and the platform share one record: the window updates it, and the platform finds windows
 * and passes on user actions through it. Windows and their browsers write to the platform's log by
 * reference, even while being destroyed, so the platform must outlive them.
 */
#include "fakes/FakePlatform.h"

#include <new>
#include <set>
#include <stdexcept>

#include "platform/WinConst.h"

namespace fakes {

namespace {

constexpr std::int32_t kIconHandle = 0x1a0001;

class FakeBrowser final : public platform::WebBrowser {
public:
    FakeBrowser(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Navigate(const std::string& address) override { log_.push_back("navigate " + name_ + " " + address); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class FakeWindow final : public platform::LiveWindow {
public:
    FakeWindow(const platform::FormDefinition& def, std::shared_ptr<WindowRecord> record,
               FakePlatform& owner)
        : record_(std::move(record)), owner_(owner) {
        for (const auto& c : def.controls)
            if (c.kind == platform::ControlKind::WebBrowser)
                browsers_.emplace(c.name, std::make_unique<FakeBrowser>(owner_.order, c.name));
            else if (c.kind == platform::ControlKind::Inet)
                inets_.insert(c.name);
        collect(def.menu);
    }
    // Clearing the sink stops click() and closeBox() from reaching an event receiver that may be
    // gone, while the destroyed flag makes live() pass over this record.
    ~FakeWindow() override {
        record_->destroyed = true;
        record_->sink = nullptr;
        owner_.order.push_back("destroy " + record_->className);
    }
    void show() override {
        record_->shown = true;
        owner_.order.push_back("show " + record_->className);
    }
    bool isVisible() const override { return record_->shown && !record_->destroyed; }
    // The hook runs before the record is read, so a handle it changes is the one returned.
    // iconHandle() works the same way.
    std::int32_t hWnd() override {
        if (owner_.onHandleRead) owner_.onHandleRead("hWnd");
        return record_->hWnd;
    }
    std::int32_t iconHandle() override {
        if (owner_.onHandleRead) owner_.onHandleRead("iconHandle");
        return record_->iconHandle;
    }
    std::string menuCaption(const std::string& entry) const override {
        auto it = record_->captions.find(entry);
        if (it == record_->captions.end())
            throw platform::RuntimeError(platform::kErrInvalidProcedureCall, "no entry " + entry);
        return it->second;
    }
    void setMenuCaption(const std::string& entry, const std::string& caption) override {
        // Called for its check alone: an unknown entry throws here, before the assignment below
        // could silently add it to the map or the log could gain a line.
        menuCaption(entry);
        record_->captions[entry] = caption;
        owner_.order.push_back("caption " + entry + " " + caption);
    }
    platform::WebBrowser& browser(const std::string& name) override {
        auto it = browsers_.find(name);
        if (it == browsers_.end())
            throw platform::RuntimeError(platform::kErrInvalidProcedureCall, "no browser " + name);
        return *it->second;
    }
    // The name is only checked against the form's controls. Every window gets the same object, so
    // the scripted headers and the read count are shared between windows.
    platform::Inet& inet(const std::string& name) override {
        if (!inets_.count(name))
            throw platform::RuntimeError(platform::kErrInvalidProcedureCall, "no inet " + name);
        return owner_.inet;
    }

private:
    // Flattens the menu tree into one map keyed by entry name, a parent before its items. If a
    // name occurs twice, the caption met later wins.
    void collect(const std::vector<platform::MenuDef>& entries) {
        for (const auto& m : entries) {
            record_->captions[m.name] = m.caption;
            collect(m.items);
        }
    }
    std::shared_ptr<WindowRecord> record_;
    FakePlatform& owner_;
    std::map<std::string, std::unique_ptr<FakeBrowser>> browsers_;
    std::set<std::string> inets_;
};

}  // namespace

std::string FakeInet::OpenURL(const std::string& url) {
    log_.push_back("openurl " + url);
    // Header reads are counted from the latest request, so failRead = 2 hits the second read after
    // each OpenURL. Unused headers stay queued.
    reads_ = 0;
    switch (failRequest) {
    case Failure::None: return {};
    case Failure::RuntimeError: throw platform::RuntimeError(35761, "请求超时");
    case Failure::BadAlloc: throw std::bad_alloc();
    // An int slips past handlers for std::exception and is caught only by catch (...) or a handler
    // for int.
    case Failure::NotAnException: throw 7;
    }
    return {};
}

std::string FakeInet::GetHeader(const std::string& name) {
    log_.push_back("getheader " + name);
    // The count is at least 1 here, so failRead = 0 never fails. A failing read takes no header:
    // with "a", "b" and failRead = 2, the reads give "a", an error, then "b".
    if (++reads_ == failRead) throw platform::RuntimeError(35750, "无法读取响应头");
    if (headers.empty()) return {};
    std::string value = headers.front();
    headers.pop_front();
    return value;
}

FakePlatform::FakePlatform() : app(platform::builtInAppInfo()) { app.path = "/opt/solvane tv"; }

int FakePlatform::MsgBox(const std::string& text, int flags, const std::optional<std::string>& title) {
    messages.push_back({text, flags, title});
    order.push_back("msgbox " + text);
    // Thrown before an answer is taken, so the scripted answers stay in place for later boxes.
    if (failMessageBox) throw platform::RuntimeError(platform::kErrInvalidProcedureCall, "无法显示消息框");
    if (answers.empty()) return win::IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

long FakePlatform::Shell(const platform::Command& command, int windowStyle) {
    starts.push_back({command, windowStyle});
    order.push_back("shell " + command.commandLine());
    if (failStart) throw platform::RuntimeError(platform::kErrFileNotFound, "文件未找到");
    // Failed starts are counted too: the first start returns 1001, and a success after one failure
    // returns 1002.
    return 1000 + static_cast<long>(starts.size());
}

std::string FakePlatform::Dir(const std::string& path, int attributes) {
    fileTests.emplace_back(path, attributes);
    order.push_back("dir " + path);
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
}

std::unique_ptr<platform::LiveWindow> FakePlatform::createWindow(const platform::FormDefinition& def,
                                                                 platform::WindowEvents& events) {
    order.push_back("create " + def.className);
    // Checked before a record exists, so a failed creation shows in the log but not in
    // windowsOf(), and uses up no handle.
    if (def.className == failCreate)
        throw platform::RuntimeError(platform::kErrComponent, "部件无法创建");
    auto record = std::make_shared<WindowRecord>();
    record->className = def.className;
    record->hWnd = nextHandle_;
    record->iconHandle = kIconHandle;
    // Only the address is kept, so the receiver must live as long as the window.
    record->sink = &events;
    // Gives each window its own handle: 0x400001, then 0x400011. The icon handle is the same for
    // all.
    nextHandle_ += 0x10;
    windows_.push_back(record);
    return std::make_unique<FakeWindow>(def, record, *this);
}

std::int32_t FakePlatform::Shell_NotifyIconA(std::int32_t message, std::array<std::uint8_t, 88>& data) {
    // Copied before the hook runs, so the record keeps what the caller passed even when the hook
    // overwrites the buffer.
    notifyCalls.emplace_back(message, data);
    order.push_back("notify " + std::to_string(message));
    if (onNotify) onNotify(data);
    return notifyResult;
}

std::int32_t FakePlatform::SetWindowPos(std::int32_t hWnd, std::int32_t after, std::int32_t x,
                                        std::int32_t y, std::int32_t cx, std::int32_t cy,
                                        std::int32_t flags) {
    windowPosCalls.push_back({hWnd, after, x, y, cx, cy, flags});
    order.push_back("setwindowpos " + std::to_string(after));
    return 1;
}

void FakePlatform::quit() {
    ++quits;
    order.push_back("quit");
}

void FakePlatform::End() {
    order.push_back("end");
    // Throwing keeps the caller from running on after End(), whereas quit() only counts and
    // returns.
    throw platform::ProcessEnded{};
}

std::vector<std::shared_ptr<WindowRecord>> FakePlatform::windowsOf(const std::string& className) const {
    std::vector<std::shared_ptr<WindowRecord>> out;
    for (const auto& w : windows_)
        if (w->className == className) out.push_back(w);
    return out;
}

std::shared_ptr<WindowRecord> FakePlatform::live(const std::string& className) const {
    for (const auto& w : windows_)
        if (w->className == className && !w->destroyed) return w;
    return nullptr;
}

void FakePlatform::click(const std::string& className, const std::string& control) {
    auto w = live(className);
    if (!w || !w->sink) throw std::logic_error("no live window " + className);
    // Runs the handler directly, so an exception that leaves it reaches the test.
    w->sink->onClick(control);
}

void FakePlatform::closeBox(const std::string& className) {
    auto w = live(className);
    if (!w || !w->sink) throw std::logic_error("no live window " + className);
    w->sink->onCloseRequested();
}

}  // namespace fakes
