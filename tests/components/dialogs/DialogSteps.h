#pragma once
// Steps that drive a running file dialog from inside, as a user works it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "components/dialogs/PreviewFileDialog.h"

namespace varnelo {

// Processes events until done() holds, at most for the given time.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Makes the file the list's current item, as a click on it does.
inline void Select(QFileDialog& dialog, const std::filesystem::path& file) {
    auto* list = dialog.findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(model, nullptr);
    const QString path = QString::fromStdString(file.string());
    ASSERT_TRUE(WaitUntil([&] { return model->index(path).isValid(); })) << path.toStdString();
    list->setCurrentIndex(model->index(path));
}

// Clicks the file's row in the view of the folder that the dialog shows, as the user does.
inline void Click(QFileDialog& dialog, const std::filesystem::path& file) {
    ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); }));
    QAbstractItemView* view = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* shown = dialog.findChild<QAbstractItemView*>(name); shown != nullptr && shown->isVisible()) view = shown;
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    const QString path = QString::fromStdString(file.string());
    ASSERT_TRUE(WaitUntil([&] { return model->index(path).isValid(); })) << path.toStdString();
    view->scrollTo(model->index(path));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(path)).center());
}

// Runs the dialog with steps driving it from inside; steps end it (accept or reject).
inline bool RunDialog(TPGOpenDialog& dialog, const std::function<void(QFileDialog&)>& steps) {
    QTimer::singleShot(0, [&] {
        QFileDialog* window = dialog.RunningDialog();
        ASSERT_NE(window, nullptr);
        steps(*window);
        if (window->isVisible()) window->reject();
    });
    return dialog.Execute();
}

// Answers the next modal box that is not the file dialog itself with the button of the given
// role, keeping its text.
inline void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll->stop();
        poll->deleteLater();
        if (text != nullptr) *text = box->text();
        if (QAbstractButton* answer = box->button(button)) return answer->click();
        std::string found;
        for (QAbstractButton* b : box->buttons()) found += b->text().toStdString() + "=" + std::to_string(box->standardButton(b)) + " ";
        ADD_FAILURE() << "no such button in: " << box->text().toStdString() << " / " << found;
        box->reject();
    });
    poll->start(5);
}

// Chooses an entry of the dialog's file-type box as the user does.
inline void ChooseType(QFileDialog& dialog, int index) {
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index - 1);
    emit combo->activated(index - 1);
    emit combo->textActivated(combo->currentText());
}

// Presses the dialog's Open or Save button.
inline void Confirm(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return button->click();
    FAIL() << "no accept button";
}

inline QLineEdit& NameEdit(QFileDialog& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

inline QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace varnelo
