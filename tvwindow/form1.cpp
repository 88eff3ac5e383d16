/*
 * Connects the large window's menu entries to their commands, loads its two browser panes and adds
 * the notification icon. The switch entry unloads this window before showing Form2; the dispatcher
 * looks for remaining windows after the outermost handler returns, so the gap between the two does
 * not end the program.
 */
#include "tvwindow/form1.h"

#include "platform/Hosts.h"
#include "platform/Module1.h"
#include "tvwindow/Form2.h"
#include "tvwindow/NotifyIcon.h"
#include "tvwindow/WebPage.h"

namespace {
const std::string kHost = hosts::kWebHost;
}

form1::form1(platform::Forms& forms) : Form(forms, stored()) {
    on("index", [this] { tvwindow::openWebPage(platform(), "http://" + kHost); });
    on("book", [this] { tvwindow::openWebPage(platform(), "http://" + kHost + "/guestbook/Index.asp"); });
    on("qiehuan", [this] {
        if (!tvwindow::confirmSwitch(platform(), "Solvane网络电视--【切换界面】 ！")) return;
        this->forms().unload(*this);
        this->forms().show<Form2>();
    });
    on("jietu", [this] { tvwindow::startScreenCapture(platform()); });
    // The large window's keep-on-top entry does what its caption says, as in the small window.
    on("zhiqian", [this] { tvwindow::toggleOnTop(this->forms().module1(), window(), "zhiqian"); });
}

void form1::Form_Load() {
    window().browser("WebBrowser1").Navigate(kHost + "/tv/index.htm");
    window().browser("WebBrowser2").Navigate("about:blank");
    // Pairs with Form_Unload: the icon added here needs its removal there.
    tvwindow::addNotifyIcon(forms().module1(), window(), platform().App());
}

void form1::Form_Unload() { tvwindow::removeNotifyIcon(forms().module1(), window()); }
