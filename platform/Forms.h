#pragma once
// The forms module: window classes with at most one instance each, created when first
// shown, destroyed when unloaded; and the one dispatcher every event handler runs through.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Definition.h"
#include "platform/LiveWindow.h"
#include "platform/Platform.h"

namespace platform {

class Forms;
class Module1;

// Thrown by a platform whose End() returns (a test's): the process is over, no further
// handler runs. Not a std::exception, so no handler's error catching takes it for one.
struct ProcessEnded {};

// Base of the program's window classes. A subclass holds its definition and binds its
// handlers by control or menu-entry name in its constructor.
class Form : public WindowEvents {
public:
    Form(Forms& forms, const FormDefinition& definition);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDefinition& definition() const { return definition_; }
    LiveWindow& window();
    bool loaded() const { return window_ != nullptr; }

    // The load sequence; runs once for each new instance before it is first shown.
    virtual void Form_Load() {}
    // Runs when the instance is unloaded, while its window still exists.
    virtual void Form_Unload() {}

    void onClick(const std::string& name) override;
    void onCloseRequested() override;

protected:
    void on(const std::string& name, std::function<void()> handler);
    Forms& forms() { return forms_; }
    Platform& platform();

private:
    friend class Forms;
    Forms& forms_;
    const FormDefinition& definition_;
    std::unique_ptr<LiveWindow> window_;
    std::map<std::string, std::function<void()>> handlers_;
};

class Forms {
public:
    Forms(Platform& platform, Module1& module1);
    ~Forms();

    Platform& platform() { return platform_; }
    Module1& module1() { return module1_; }

    // The instance of F, or nullptr.
    template <class F>
    F* instance() const {
        auto it = live_.find(std::type_index(typeid(F)));
        return it == live_.end() ? nullptr : static_cast<F*>(it->second.get());
    }

    // Creates and loads an instance of F when there is none, then shows it modeless.
    template <class F>
    F& show() {
        F& f = load<F>();
        f.window().show();
        return f;
    }

    // Creates an instance of F (hidden) and runs its load sequence, when there is none.
    template <class F>
    F& load() {
        if (F* f = instance<F>()) return *f;
        auto made = std::make_unique<F>(*this);
        F& f = *made;
        create(std::type_index(typeid(F)), std::move(made));
        return f;
    }

    // Closes and destroys the window; the object itself lives until the running handler
    // has returned.
    void unload(Form& form);

    bool anyLeft() const { return !live_.empty(); }

    // Runs a handler. An error it raises is shown by the standard error report; after the
    // outermost handler has returned, the program ends when no window is left.
    void dispatch(const std::function<void()>& handler);

    // Program start: creates the first window, runs its load sequence and shows it.
    template <class F>
    void start() {
        dispatch([this] {
            F& f = load<F>();
            if (instance<F>() == &f) f.window().show();
        });
    }

    // The text of the standard error report for an error.
    static std::string errorReport(const std::exception& error);

private:
    void create(std::type_index type, std::unique_ptr<Form> form);
    void judge();

    Platform& platform_;
    Module1& module1_;
    std::map<std::type_index, std::unique_ptr<Form>> live_;
    std::vector<std::unique_ptr<Form>> unloaded_;
    int depth_ = 0;
};

}  // namespace platform
