/*
 * Keeps the live windows by type and runs their handlers under a depth count. Unloading moves a
 * form from live_ to unloaded_, and judge() destroys it once no handler is running. The same step
 * ends the program when no window is left.
 */
#include "platform/Forms.h"

#include "platform/Errors.h"
#include "platform/WinConst.h"

namespace platform {

Form::Form(Forms& forms, const FormDefinition& definition)
    : forms_(forms), definition_(definition) {}

Form::~Form() = default;

LiveWindow& Form::window() {
    if (!window_) throw RuntimeError(kErrInvalidProcedureCall, "窗体已卸载");
    return *window_;
}

Platform& Form::platform() { return forms_.platform(); }

void Form::on(const std::string& name, std::function<void()> handler) {
    handlers_[name] = std::move(handler);
}

void Form::onClick(const std::string& name) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return;   // no handler bound: nothing happens
    auto handler = it->second;           // the handler may unload this window
    forms_.dispatch(handler);
}

void Form::onCloseRequested() {
    // Going through dispatch keeps this form alive until unload has returned and reports an error
    // from Form_Unload.
    forms_.dispatch([this] { forms_.unload(*this); });
}

Forms::Forms(Platform& platform, Module1& module1) : platform_(platform), module1_(module1) {}

Forms::~Forms() {
    // Windows first, while the objects their handlers belong to still exist.
    for (auto& [type, form] : live_) form->window_.reset();
    live_.clear();
    unloaded_.clear();
}

void Forms::create(std::type_index type, std::unique_ptr<Form> form) {
    Form& f = *form;
    // Registered before loading, so that Form_Load can already find its own instance.
    live_[type] = std::move(form);
    try {
        f.window_ = platform_.createWindow(f.definition(), f);
        f.Form_Load();
    } catch (...) {
        // A window whose creation or load failed is not left behind half made.
        if (live_.count(type) && live_[type].get() == &f) unload(f);
        throw;
    }
}

void Forms::unload(Form& form) {
    for (auto it = live_.begin(); it != live_.end(); ++it) {
        if (it->second.get() != &form) continue;
        std::unique_ptr<Form> gone = std::move(it->second);
        // Taken out before Form_Unload runs: a nested unload of the same form then finds nothing,
        // and a new instance can be loaded.
        live_.erase(it);
        if (gone->window_) {
            try {
                gone->Form_Unload();
            } catch (...) {
                gone->window_.reset();
                unloaded_.push_back(std::move(gone));
                throw;
            }
        }
        gone->window_.reset();
        unloaded_.push_back(std::move(gone));
        break;
    }
    // Inside a handler this waits for dispatch, since the running code may still use the form.
    if (depth_ == 0) judge();
}

std::string Forms::errorReport(const std::exception& error) {
    if (auto* e = dynamic_cast<const RuntimeError*>(&error))
        return "实时错误 '" + std::to_string(e->number()) + "':\n\n" + e->what();
    return std::string("实时错误:\n\n") + error.what();
}

void Forms::dispatch(const std::function<void()>& handler) {
    ++depth_;
    try {
        handler();
    } catch (const ProcessEnded&) {
        // Rethrown without judge(), so nothing more runs; the catch-all below would otherwise
        // report it as an error.
        --depth_;
        throw;
    } catch (const std::exception& e) {
        platform_.MsgBox(errorReport(e), win::MB_OK | win::MB_ICONERROR);
    } catch (...) {
        platform_.MsgBox("实时错误:\n\n未知错误", win::MB_OK | win::MB_ICONERROR);
    }
    --depth_;
    // A handler that unloads one window and shows another ends with a live window, so the program
    // goes on.
    if (depth_ == 0) judge();
}

void Forms::judge() {
    unloaded_.clear();
    if (live_.empty()) platform_.quit();
}

}  // namespace platform
