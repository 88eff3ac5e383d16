#pragma once
// Readies the web engine and the media framework while the first window waits for the
// user, so that a TV window's pages and players start on an engine that is already up.

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace platform::qt {

class WarmUp final : public QObject {
    Q_OBJECT
public:
    WarmUp();
    ~WarmUp() override;

    // Watches for the first program window to be exposed; once it has been painted, the
    // warm-up runs in short steps from the event loop, so input is handled between them.
    void afterFirstWindow();

signals:
    // All steps have run.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();

    int next_ = 0;
    // A blank page of the shared profile; it keeps the engine's renderer process up
    // while no window of the program holds a page (between two TV windows).
    QPointer<QWebEnginePage> page_;
};

}  // namespace platform::qt
