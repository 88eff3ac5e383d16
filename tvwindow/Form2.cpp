/*
 * Connects the small window's menu entries to the shared commands and loads its browser panes. A
 * layout switch unloads this window before form1 is shown, so the two do not stand side by side.
 */
#include "tvwindow/Form2.h"

#include "platform/Hosts.h"
#include "tvwindow/WebPage.h"
#include "tvwindow/form1.h"

namespace {
const std::string kHost = hosts::kWebHost;
}

Form2::Form2(platform::Forms& forms) : Form(forms, stored()) {
    on("index", [this] { tvwindow::openWebPage(platform(), "http://" + kHost + "/"); });
    on("book", [this] { tvwindow::openWebPage(platform(), "http://" + kHost + "/guestbook/Index.asp"); });
    on("qiehuan", [this] {
        // Answering No leaves this window as it is.
        if (!tvwindow::confirmSwitch(platform(), "Solvane网络电视--【切换界面】！")) return;
        this->forms().unload(*this);
        this->forms().show<form1>();
    });
    on("zhiqian", [this] { tvwindow::toggleOnTop(this->forms().module1(), window(), "zhiqian"); });
}

void Form2::Form_Load() {
    window().browser("WebBrowser1").Navigate(kHost + "/tv/zu364/index.htm");
    window().browser("WebBrowser3").Navigate("about:blank");
}
