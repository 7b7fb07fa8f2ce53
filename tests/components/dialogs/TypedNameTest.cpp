#include "components/dialogs/PreviewFileDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/TempFolder.h"
#include "tests/components/dialogs/DialogSteps.h"

namespace varnelo {
namespace {

void Touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

// Readable in a failure's message.
std::string S(const QString& text) { return text.toStdString(); }
std::string S(const QStringList& texts) { return texts.join(" | ").toStdString(); }

QPushButton& AcceptButton(QFileDialog& window) {
    auto* buttons = window.findChild<QDialogButtonBox*>("buttonBox");
    return *buttons->button(window.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
}

// The names of the rows selected in the dialog's list.
QStringList SelectedRows(QFileDialog& window) {
    QStringList names;
    for (const QModelIndex& row : window.findChild<QListView*>("listView")->selectionModel()->selectedRows()) names << row.data().toString();
    return names;
}

// Answers every box that comes up over the dialog while it lives, keeping their texts.
struct TBoxes {
    explicit TBoxes(QMessageBox::StandardButton answer) : answer(answer) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            texts << box->text();
            box->button(this->answer) != nullptr ? box->button(this->answer)->click() : box->reject();
        });
        poll.start(5);
    }
    QMessageBox::StandardButton answer;
    QStringList texts;
    QTimer poll;
};

// The desktop dialog's own question before it replaces a file.
QString ReplaceQuestion(const QString& name) {
    return QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?").arg(name);
}

// The desktop dialog's own words when a file to open is not there.
QString NotFound(const QString& name) {
    return QCoreApplication::translate("QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.").arg(name);
}

TEST(TypedFileName, IsTheOneFileTheTextNamesQuotesAndAll) {
    TTempFolder folder;
    std::filesystem::create_directory(folder / "fo\"lder");
    std::filesystem::create_directory(folder / "~");
    Touch(folder / "~" / "here\".png");
    const QString f = Q(folder.Path()), home = QDir::homePath();
    struct Row {
        QString typed, suffix, expected;
    };
    const Row rows[] = {
        {"it\"s.png", "png", f + "/it\"s.png"},
        {"sp 'q\".png", "", f + "/sp 'q\".png"},
        {"\"a\" \"b\"", "", f + "/\"a\" \"b\""},
        {"it\"s", "png", f + "/it\"s.png"},  // no dot: the suffix
        {"it\"s.jpg", "png", f + "/it\"s.jpg"},
        {"fo\"lder", "png", f + "/fo\"lder"},  // a folder gets none
        {"fo\"lder/it\"s", "png", f + "/fo\"lder/it\"s.png"},
        {"/elsewhere/it\"s.png", "png", "/elsewhere/it\"s.png"},
        {"~/it\"s.png", "png", home + "/it\"s.png"},
        {"~/here\".png", "", f + "/~/here\".png"},  // the folder holds it as typed
        {"~", "", f + "/~"},
        {"~no-such-user\"/a.png", "", f + "/~no-such-user\"/a.png"},
    };
    for (const Row& row : rows) EXPECT_EQ(S(TypedFileName(row.typed, f, row.suffix)), S(row.expected)) << S(row.typed);
    EXPECT_EQ(S(TypedFileName("it\"s.png", f + "/", "")), S(f + "/it\"s.png"));
    EXPECT_EQ(S(TypedFileName("it\"s.png", "/", "")), "/it\"s.png");
}

// Beside each file of a quoted name stands the file that reading the quotes as marks would
// give, so that taking the wrong one shows.
struct TypedNameTest : testing::Test {
    TTempFolder folder;
    void SetUp() override {
        for (const char* name : {"s.png", "b.png"}) Touch(folder / name);
    }
};

TEST_F(TypedNameTest, SaveTakesTheTypedNameAsTyped) {
    TTempFolder elsewhere;
    struct Row {
        QString typed;
        bool enter;  // else the button
        std::filesystem::path expected;
    };
    const Row rows[] = {
        {"it\"s.png", false, folder / "it\"s.png"},
        {"it\"s.png", true, folder / "it\"s.png"},
        {"sp 'q\".png", false, folder / "sp 'q\".png"},
        {"it\"s", true, folder / "it\"s.png"},  // the chosen type's extension
        {Q(elsewhere / "it\"s.png"), true, elsewhere / "it\"s.png"},
        {"its.png", true, folder / "its.png"},
        {"its", false, folder / "its.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        TPGSaveDialog dialog;
        dialog.SetOptions(dialog.GetOptions() | TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist);
        dialog.InitialDir = Q(folder.Path());
        dialog.FileName = "old.png";
        TBoxes boxes(QMessageBox::No);
        bool enabled = false;
        const bool saved = RunDialog(dialog, [&](QFileDialog& window) {
            NameEdit(window).setText(row.typed);
            enabled = AcceptButton(window).isEnabled();
            if (row.enter)
                QTest::keyClick(&NameEdit(window), Qt::Key_Return);
            else
                Confirm(window);
        });
        EXPECT_TRUE(enabled);
        EXPECT_EQ(S(boxes.texts), "");
        EXPECT_TRUE(saved);
        EXPECT_EQ(S(dialog.FileName), row.expected.string());
        EXPECT_EQ(S(dialog.Files), row.expected.string());
    }
}

TEST_F(TypedNameTest, SaveAsksAboutTheTypedNameBeforeReplacingIt) {
    Touch(folder / "it\"s.png");
    TPGSaveDialog dialog;
    dialog.SetOptions(dialog.GetOptions() | TOpenOption::ofOverwritePrompt);
    dialog.InitialDir = Q(folder.Path());
    TBoxes boxes(QMessageBox::No);
    bool stayed = false;
    const bool saved = RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText("it\"s.png");
        Confirm(window);
        stayed = window.isVisible();
        boxes.answer = QMessageBox::Yes;
        QTest::keyClick(&NameEdit(window), Qt::Key_Return);
    });
    EXPECT_EQ(S(boxes.texts), S(QStringList{ReplaceQuestion("it\"s.png"), ReplaceQuestion("it\"s.png")}));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(saved);
    EXPECT_EQ(S(dialog.FileName), (folder / "it\"s.png").string());
}

TEST_F(TypedNameTest, OpenTakesTheTypedNameAsTyped) {
    Touch(folder / "a\"b.png");
    struct Row {
        bool mustExist;
        QString typed;
        bool enabled;
        std::filesystem::path opened;  // empty: the dialog stays and tells why
    };
    // Enter confirms also where the button is off.
    const Row rows[] = {
        {true, "a\"b.png", true, folder / "a\"b.png"},
        {true, "x\"b.png", false, {}},  // only b.png is there
        {true, "b.png", true, folder / "b.png"},
        {true, "x.png", false, {}},
        {false, "x\"b.png", true, folder / "x\"b.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString() + (row.mustExist ? " must exist" : ""));
        TPGOpenDialog dialog;
        TOpenOptions options = TOpenOption::ofHideReadOnly | TOpenOption::ofPathMustExist | TOpenOption::ofShareAware;
        if (row.mustExist) options |= TOpenOption::ofFileMustExist;
        dialog.SetOptions(options);
        dialog.InitialDir = Q(folder.Path());
        TBoxes boxes(QMessageBox::Ok);
        bool enabled = !row.enabled, stayed = false;
        const bool opened = RunDialog(dialog, [&](QFileDialog& window) {
            NameEdit(window).setText(row.typed);
            enabled = AcceptButton(window).isEnabled();
            QTest::keyClick(&NameEdit(window), Qt::Key_Return);
            stayed = window.isVisible();
        });
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_EQ(S(boxes.texts), row.opened.empty() ? S(NotFound(row.typed)) : "");
        EXPECT_EQ(opened, !row.opened.empty());
        EXPECT_EQ(stayed, row.opened.empty());
        if (opened) {
            EXPECT_EQ(S(dialog.FileName), row.opened.string());
        }
    }
}

// The desktop dialog sets the button anew as the list's current item moves, here by the names it
// reads in the text.
TEST_F(TypedNameTest, OpenButtonStaysOffForAMissingNameWhileTheCurrentItemMoves) {
    TPGOpenDialog dialog;
    dialog.SetOptions(TOpenOption::ofShareAware | TOpenOption::ofFileMustExist);
    dialog.InitialDir = Q(folder.Path());
    std::vector<bool> enabled;
    RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText("x\"b.png");
        enabled.push_back(AcceptButton(window).isEnabled());
        auto* list = window.findChild<QListView*>("listView");
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        for (const char* name : {"b.png", "s.png"}) {
            // As Ctrl with an arrow key moves it, selecting nothing.
            list->selectionModel()->setCurrentIndex(model->index(Q(folder / name)), QItemSelectionModel::NoUpdate);
            enabled.push_back(AcceptButton(window).isEnabled());
        }
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
}

TEST_F(TypedNameTest, AFileWithAQuoteClickedInTheListIsTheChosenOne) {
    Touch(folder / "a\"b.png");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        std::unique_ptr<TPGOpenDialog> dialog(save ? new TPGSaveDialog : new TPGOpenDialog);
        dialog->SetOptions(TOpenOption::ofShareAware | TOpenOption::ofPathMustExist | (save ? TOpenOption::ofOverwritePrompt : TOpenOption::ofFileMustExist));
        dialog->InitialDir = Q(folder.Path());
        TBoxes boxes(QMessageBox::Yes);
        QString shown;
        QStringList selected;
        bool enabled = false;
        const bool confirmed = RunDialog(*dialog, [&](QFileDialog& window) {
            Click(window, folder / "a\"b.png");
            shown = NameEdit(window).text();
            selected = SelectedRows(window);
            enabled = AcceptButton(window).isEnabled();
            Confirm(window);
        });
        EXPECT_EQ(S(shown), "a\"b.png");
        EXPECT_EQ(S(selected), "a\"b.png");
        EXPECT_TRUE(enabled);
        EXPECT_EQ(S(boxes.texts), save ? S(ReplaceQuestion("a\"b.png")) : "");
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(S(dialog->FileName), (folder / "a\"b.png").string());
    }
}

TEST_F(TypedNameTest, ATypedFolderWithAQuoteIsEntered) {
    std::filesystem::create_directory(folder / "fo\"lder");
    TPGSaveDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    dialog.FileName = "old.png";
    QString entered, button;
    bool stayed = false;
    RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText("fo\"lder");
        button = AcceptButton(window).text();
        Confirm(window);
        stayed = window.isVisible();
        entered = window.directory().absolutePath();
        NameEdit(window).setText("x.png");
        Confirm(window);
    });
    EXPECT_EQ(S(button), S(QCoreApplication::translate("QFileDialog", "&Open")));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(S(entered), (folder / "fo\"lder").string());
    EXPECT_EQ(S(dialog.FileName), (folder / "fo\"lder" / "x.png").string());
}

// The chosen type writes the name into the field while the type box has the focus.
TEST_F(TypedNameTest, ChoosingATypeKeepsTheQuotesOfTheName) {
    TPGSaveDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    dialog.FileName = "old.bmp";
    QString shown;
    RunDialog(dialog, [&](QFileDialog& window) {
        ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
        NameEdit(window).setText("a\"b");
        auto* types = window.findChild<QComboBox*>("fileTypeCombo");
        types->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return types->hasFocus(); }));
        ChooseType(window, 5);
        shown = NameEdit(window).text();
        Confirm(window);
    });
    EXPECT_EQ(S(shown), "a\"b.png");
    EXPECT_EQ(S(dialog.FileName), (folder / "a\"b.png").string());
}

}  // namespace
}  // namespace varnelo
