#include "platform/qt/WarmUp.h"

#include <QApplication>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWindow>

#include "platform/qt/Controls.h"
#include "platform/qt/Program.h"

namespace platform::qt {

WarmUp::WarmUp() = default;

WarmUp::~WarmUp() { delete page_; }

void WarmUp::afterFirstWindow() { qApp->installEventFilter(this); }

bool WarmUp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed()) return false;
    // Only the program's own windows count: a message box shown before the start-up
    // window (a new version, then the updater) starts nothing.
    bool ours = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window && qobject_cast<TopLevel*>(w)) ours = true;
    if (!ours) return false;
    qApp->removeEventFilter(this);
    // Queued behind the paint that this exposure brings.
    QTimer::singleShot(0, this, &WarmUp::step);
    return false;
}

void WarmUp::step() {
    switch (next_++) {
    case 0:
        // The profile and the browser side of the engine.
        configureBrowsers();
        break;
    case 1:
        // A renderer process, with its page machinery, for the pages to come.
        page_ = new QWebEnginePage(QWebEngineProfile::defaultProfile());
        page_->load(QUrl(QStringLiteral("about:blank")));
        break;
    case 2: {
        // The media framework and its plugins; the player itself is not kept.
        QAudioOutput audio;
        QMediaPlayer player;
        player.setAudioOutput(&audio);
        break;
    }
    default:
        emit finished();
        return;
    }
    QTimer::singleShot(0, this, &WarmUp::step);
}

}  // namespace platform::qt
