/*
 * Shows warnings as modal boxes, turning the button pressed into a bool, after checking for the
 * application's thread, where Qt allows widgets.
 */
#include "platform/WarningBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "platform/MessageDialog.h"

namespace varnelo {

namespace {

bool OnUserInterfaceThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    // The cast gives null for a missing application and for one without widgets, and && then stops
    // before application is dereferenced.
    return qobject_cast<const QApplication*>(application) != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace

bool TDesktopWarningBox::MessageDlg(const std::string& text, TWarningButtons buttons) {
    if (!OnUserInterfaceThread()) return true;
    const TMsgDlgButtons requested = buttons == TWarningButtons::OKCancel ? TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}
                                                                         : TMsgDlgButtons{TMsgDlgBtn::mbOK};
    // Qualified to reach the free function: the bare name would find this member.
    return varnelo::MessageDlg(QString::fromStdString(text), TMsgDlgType::mtWarning, requested) == TModalResult::mrOK;
}

bool TDesktopWarningBox::MessageBox(const std::string& title, const std::string& text, TWarningButtons buttons) {
    if (!OnUserInterfaceThread()) return true;
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), MessageLabelText(QString::fromStdString(text)));
    // Otherwise Qt would guess the format and could render text containing tags as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setObjectName("OK");
    if (buttons == TWarningButtons::OKCancel) box.addButton(QMessageBox::Cancel)->setObjectName("Cancel");
    box.setDefaultButton(ok);
    MakeTransientForActiveWindow(box);
    box.exec();
    // With OK alone, Qt makes it the escape button, so closing the box also gives true.
    return box.clickedButton() == ok;
}

}  // namespace varnelo
