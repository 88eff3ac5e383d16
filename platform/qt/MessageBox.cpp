#include "platform/qt/MessageBox.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcutEvent>

#include "platform/WinConst.h"

namespace platform::qt {

namespace {

// A button's underlined letter (Alt+Y) answers at once, as in the system's own message
// boxes; the toolkit would first show the button pressed for a tenth of a second.
class AnswerAtOnce final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        button->click();
        return true;
    }
};

}  // namespace

int showMessageBox(const std::string& text, int flags, const std::string& title, QWidget* owner) {
    QMessageBox box(owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    switch (flags & 0xF0) {
    case win::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case win::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case win::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const bool yesNo = (flags & 0xF) == win::MB_YESNO;
    if (yesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton((flags & 0xF00) == win::MB_DEFBUTTON2 ? no : yes);
        AnswerAtOnce atOnce;
        yes->installEventFilter(&atOnce);
        no->installEventFilter(&atOnce);
        // Escape and the close box answer No: the question has no Cancel, and leaving it
        // unanswered changes nothing.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? win::IDYES : win::IDNO;
    }
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return win::IDOK;
}

}  // namespace platform::qt
