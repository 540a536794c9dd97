// The paths where a run's work or a user's edits could be lost: editor pages left showing an
// old text after a run, Save over a file that changed on disk, dialogs that run with a value
// the user never chose, refused and failing runs.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "FakePrompt.h"
#include "Operations.h"
#include "TestFiles.h"
#include "editors/web/TWebEditorPage.h"
#include "engine/OperationTable.h"
#include "files/TFormChangeFileExtensions.h"
#include "files/TGenericEditorPage.h"
#include "html/TFormRemoveTag.h"
#include "html/WebsitesMode.h"
#include "platform/ProgramFolder.h"
#include "shell/OperationDialogs.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"
#include "support/RowOfName.h"

using tavrik::FileMode;
using tavrik::TFormMain;
using tavrik::test::FakePrompt;
using tavrik::test::ReadFile;
using tavrik::test::TempDir;
using tavrik::test::WriteFile;

class RunSafetyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<tavrik::test::DesktopSandbox> sandbox_;
    FakePrompt prompt_;
    std::unique_ptr<TFormMain> window_;

    std::string FilePath(const char* name) const { return sandbox_->files / "site" + "/" + name; }
    int RowOf(const QString& name) const { return tavrik::test::RowOfName(*window_, name); }
    void Tick(const QString& name) {
        auto* model = window_->FileList()->Model();
        model->setData(model->index(RowOf(name), 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The web page opened on `name` (selected, then ticked), as a user starts.
    QsciScintilla* OpenWebPage(const char* name, const std::string& text) {
        WriteFile(FilePath(name), text);
        window_->Modes().Request(FileMode::Websites);
        window_->SelectFolder(QString::fromStdString(sandbox_->files / "site"));
        window_->FileList()->SelectRow(RowOf(name));
        Tick(name);
        return window_->Websites()->EditorPage()->findChild<QsciScintilla*>();
    }
    tavrik::TWebEditorPage* WebPage() const {
        return qobject_cast<tavrik::TWebEditorPage*>(window_->EditorPage(FileMode::Websites));
    }
    void RunRemoveTag(const char* tag) {
        const tavrik::Operation* op = tavrik::Operations().Find("remove-tag");
        window_->Runs().RunPass(*op, tavrik::BuildBlock(*op, std::string("TAG=") + tag + "\r\n"));
    }
    template <class Dialog>
    Dialog* ShowDialog() {
        auto* dialog = window_->Dialogs().Get<Dialog>();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QCoreApplication::processEvents();
        return dialog;
    }

private slots:
    void init() {
        sandbox_ = std::make_unique<tavrik::test::DesktopSandbox>();
        WriteFile(sandbox_->program / "webfilters.txt",
                  "Web Pages=*.htm,*.html\r\nAll Files=*\r\n");
        WriteFile(sandbox_->program / "genericfilters.txt", "All Files=*\r\n");
        WriteFile(sandbox_->program / "HTML.txt", "a\r\nb\r\nfont\r\n");
        prompt_ = FakePrompt();
        window_ = std::make_unique<TFormMain>(&prompt_);
    }
    void cleanup() {
        window_.reset();
        sandbox_.reset();
    }

    // With no row selected the list refresh opens nothing; the page must still show the run's
    // result, or typing and Save would write the old text over it. Undo likewise.
    void pageFollowsRunAndUndoWithNoRowSelected() {
        QsciScintilla* editor = OpenWebPage("index.html", "<p><b>bold</b></p>\r\n");
        window_->FileList()->SelectRow(-1);
        RunRemoveTag("b");
        QCOMPARE(editor->text(), QStringLiteral("<p>bold</p>\r\n"));

        editor->insert("x");
        QVERIFY(WebPage()->Save());
        QCOMPARE(ReadFile(FilePath("index.html")), std::string("x<p>bold</p>\r\n"));

        window_->Runs().UndoLastRun();
        QCOMPARE(editor->text(), QStringLiteral("<p><b>bold</b></p>\r\n"));
        QVERIFY(!WebPage()->IsModified());
    }

    // Save over a file someone else changed asks first: overwrite, reload or cancel.
    void saveAsksWhenTheFileChangedOnDisk_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("inEditor");
        QTest::addColumn<bool>("saved");
        QTest::newRow("overwrite") << 0 << "mine<p>\r\n"
                                   << "mine<p>\r\n"
                                   << true;
        QTest::newRow("reload") << 1 << "theirs\r\n"
                                << "theirs\r\n"
                                << false;
        QTest::newRow("cancel") << 2 << "theirs\r\n"
                                << "mine<p>\r\n"
                                << false;
    }
    void saveAsksWhenTheFileChangedOnDisk() {
        QFETCH(int, answer);
        QFETCH(QString, onDisk);
        QFETCH(QString, inEditor);
        QFETCH(bool, saved);
        QsciScintilla* editor = OpenWebPage("index.html", "<p>\r\n");
        editor->insert("mine");
        WriteFile(FilePath("index.html"), "theirs\r\n");
        prompt_.choiceAnswers = {answer};
        QCOMPARE(WebPage()->Save(), saved);
        QCOMPARE(prompt_.questions.size(), 1);
        QVERIFY(prompt_.questions[0].startsWith("The file was changed since it was opened"));
        QCOMPARE(prompt_.choiceDefaults.back(), 2);  // Enter cancels
        QCOMPARE(QString::fromStdString(ReadFile(FilePath("index.html"))), onDisk);
        QCOMPARE(editor->text(), inEditor);
        // Saved or reloaded, the page agrees with the disk and a second Save asks nothing.
        if (answer != 2) {
            QVERIFY(WebPage()->Save());
            QCOMPARE(prompt_.questions.size(), 1);
        }
    }

    // The generic page shows a file renamed or re-dated by a run, and Apply asks before
    // writing the old values over a file that changed.
    void genericPageFollowsChangesOnDisk() {
        WriteFile(FilePath("a.txt"), "a");
        window_->Modes().Request(FileMode::Generic);
        window_->SelectFolder(QString::fromStdString(sandbox_->files / "site"));
        window_->FileList()->SelectRow(RowOf("a.txt"));
        tavrik::TGenericEditorPage* page = window_->GenericPage();
        QCOMPARE(page->EditFileName()->text(), QStringLiteral("a.txt"));
        page->CheckReadOnly()->setChecked(true);
        WriteFile(FilePath("a.txt"), "changed by another program");
        prompt_.choiceAnswers = {2};
        page->ButtonApply()->click();
        QCOMPARE(prompt_.questions.size(), 1);
        QVERIFY(QFileInfo(QString::fromStdString(FilePath("a.txt"))).isWritable());
    }

    // The dialog is made once; on its second showing the focus must be in the tag box again,
    // so what the user types goes there and Enter removes that tag, not the list's first "a".
    void removeTagTakesTheTypedTagOnEveryShowing() {
        OpenWebPage("index.html", "<a href=x>link</a> <b>bold</b> <i>it</i>\r\n");
        for (const char* typed : {"i", "b"}) {
            auto* dialog = ShowDialog<tavrik::TFormRemoveTag>();
            QWidget* focus = dialog->focusWidget();
            QVERIFY(focus);
            QVERIFY(focus == dialog->ComboTag() || dialog->ComboTag()->isAncestorOf(focus));
            QTest::keyClicks(focus, typed);
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY2(!dialog->isVisible(), typed);
        }
        QCOMPARE(ReadFile(FilePath("index.html")), std::string("<a href=x>link</a> bold it\r\n"));
    }

    // With the focus away from the tag box, a bare Enter does not run.
    void removeTagIgnoresABareEnterOutsideTheTagBox() {
        OpenWebPage("index.html", "<a href=x>link</a>\r\n");
        auto* dialog = ShowDialog<tavrik::TFormRemoveTag>();
        dialog->ButtonOK()->clearFocus();
        dialog->setFocus();
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(ReadFile(FilePath("index.html")), std::string("<a href=x>link</a>\r\n"));
        dialog->reject();
    }

    // A block the operation's check refuses leaves the dialog open with the user's values,
    // names the field in the dialog's words, focuses it, and leaves no undo step behind.
    void refusedBlockKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("withExtension");
        QTest::addColumn<QString>("oldExtension");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("focusName");
        QTest::newRow("empty extension") << "" << false << ""
                                         << "\"Target Extension\""
                                         << "EditTarget";
        QTest::newRow("dot only") << "." << false << ""
                                  << "\"Target Extension\""
                                  << "EditTarget";
    }
    void refusedBlockKeepsTheDialogOpen() {
        QFETCH(QString, target);
        QFETCH(bool, withExtension);
        QFETCH(QString, oldExtension);
        QFETCH(QString, field);
        QFETCH(QString, focusName);
        WriteFile(FilePath("a.txt"), "a");
        window_->Modes().Request(FileMode::Generic);
        window_->SelectFolder(QString::fromStdString(sandbox_->files / "site"));
        Tick("a.txt");
        auto* dialog = ShowDialog<tavrik::TFormChangeFileExtensions>();
        dialog->findChild<QLineEdit*>("EditTarget")->setText(target);
        if (withExtension) dialog->findChild<QRadioButton*>("RadioFilesWithExtension")->click();
        dialog->findChild<QLineEdit*>("EditOldExtension")->setText(oldExtension);
        dialog->ButtonOK()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY2(prompt_.errors[0].contains(field), qPrintable(prompt_.errors[0]));
        QCOMPARE(dialog->focusWidget()->objectName(), focusName);
        QCOMPARE(dialog->findChild<QLineEdit*>("EditTarget")->text(), target);
        QVERIFY(!window_->ActionUndo()->isEnabled());
        QVERIFY(QFileInfo::exists(QString::fromStdString(FilePath("a.txt"))));
        dialog->reject();
    }

    // The core's command-line wording never reaches a dialog.
    void removeTagRefusalNamesTheField() {
        OpenWebPage("index.html", "<a>x</a>\r\n");
        auto* dialog = ShowDialog<tavrik::TFormRemoveTag>();
        dialog->ComboTag()->setCurrentText(QString());
        dialog->ButtonOK()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY2(!prompt_.errors[0].contains("TAG="), qPrintable(prompt_.errors[0]));
        QVERIFY2(prompt_.errors[0].contains("\"Tag to Remove\""), qPrintable(prompt_.errors[0]));
        dialog->reject();
    }
};

QTEST_MAIN(RunSafetyTest)
#include "RunSafetyTest.moc"
