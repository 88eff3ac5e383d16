#include "platform/qt/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/WinConst.h"

namespace platform::qt {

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
