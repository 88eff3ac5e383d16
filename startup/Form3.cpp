/*
 * Connects the start-up window's controls to their actions: two labels open the forum page, and
 * each button replaces this window with one of the TV windows.
 */
#include "startup/Form3.h"

#include "platform/Hosts.h"
#include "platform/WinConst.h"
#include "startup/VersionCheck.h"
#include "tvwindow/Form2.h"
#include "tvwindow/form1.h"
#include "tvwindow/WebPage.h"

Form3::Form3(platform::Forms& forms) : Form(forms, stored()) {
    const auto openForum = [this] {
        tvwindow::openWebPage(platform(), std::string("http://") + hosts::kForumHost);
    };
    on("Label3", openForum);
    on("Label8", openForum);
    on("Command1", [this] {
        this->forms().unload(*this);
        this->forms().show<form1>();
    });
    on("Command2", [this] {
        this->forms().unload(*this);
        this->forms().show<Form2>();
    });
}

// Does not return when a new version is named: the process ends before this window is shown.
void Form3::Form_Load() { startup::versionCheck(platform(), window().inet("Inet1")); }
