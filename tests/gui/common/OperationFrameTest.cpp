// The frame the modes share: the one launch path, the registered operation dialogs, the
// toolbar buttons that lead to them, and the editor pages' captions.
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "Operations.h"
#include "../shell/FakePrompt.h"
#include "common/OperationLauncher.h"
#include "common/TOperationDialog.h"
#include "engine/OperationTable.h"
#include "files/TGenericEditorPage.h"
#include "html/WebsitesActions.h"
#include "shell/GuiContext.h"
#include "shell/OperationActions.h"
#include "shell/OperationDialogs.h"
#include "shell/TEmptyEditorPage.h"

using namespace tavrik;

namespace {

// A context whose runs are only recorded (or fail when told to).
struct Recorder {
    test::FakePrompt prompt;
    std::vector<std::string> runs;
    std::vector<std::string> dialogs;
    QStringList helpTopics;
    bool failRun = false;
    GuiContext context;
    QWidget window;

    Recorder() {
        context.prompt = &prompt;
        context.runOperation = [this](const Operation& op, const std::string&) {
            if (failRun) throw std::runtime_error("page.htm: cannot be written");
            runs.push_back(op.command);
        };
        context.showDialog = [this](const std::string& command) {
            dialogs.push_back(command);
            return true;
        };
        context.showHelp = [this](const QString& topic) { helpTopics << topic; };
    }
};

}  // namespace

class OperationFrameTest : public QObject {
    Q_OBJECT
private slots:
    void launchAsksRunsAndReports_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("failRun");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown command") << "no-such-command" << true << false << false << false
                                         << "The operation 'no-such-command' is not available yet.";
        QTest::newRow("question answered No")
            << "strip-all-tags" << false << false << false << false << "";
        QTest::newRow("question answered Yes")
            << "strip-all-tags" << true << false << true << true << "";
        QTest::newRow("no question") << "remove-tag" << false << false << true << true << "";
        QTest::newRow("failing run is shown")
            << "remove-tag" << true << true << true << false << "page.htm: cannot be written";
    }
    void launchAsksRunsAndReports() {
        QFETCH(QString, command);
        QFETCH(bool, answer);
        QFETCH(bool, failRun);
        QFETCH(bool, launched);
        QFETCH(bool, ran);
        QFETCH(QString, error);
        Recorder r;
        r.prompt.yesNoAnswers = {answer};
        r.failRun = failRun;
        QCOMPARE(LaunchOperation(r.context, &r.window, command.toStdString()), launched);
        QCOMPARE(int(r.runs.size()), ran ? 1 : 0);
        QCOMPARE(r.prompt.errors, error.isEmpty() ? QStringList() : QStringList{error});
        const Operation* op = Operations().Find(command.toStdString());
        const bool asks = op && !op->question.empty();
        QCOMPARE(r.prompt.questions.size(), asks ? 1 : 0);
    }

    // A registration line with a wrong command would leave its button dead or run the wrong
    // row: every dialog made names a row, has the one button row, and its Help opens a page.
    void everyRegisteredDialogBelongsToARow() {
        Recorder r;
        OperationDialogs dialogs(r.context, &r.window);
        const QList<TOperationDialog*> made = r.window.findChildren<TOperationDialog*>();
        QVERIFY(!made.isEmpty());
        for (TOperationDialog* dialog : made) {
            const std::string& command = dialog->Command();
            QVERIFY2(Operations().Find(command), command.c_str());
            QVERIFY(OperationDialogs::Registered(command));
            QCOMPARE(dialogs.Find(command), dialog);
            QVERIFY(dialog->ButtonOK() && dialog->ButtonOK()->isDefault());
            QVERIFY(dialog->ButtonCancel() && dialog->ButtonHelp());
            const int topics = r.helpTopics.size();
            dialog->ButtonHelp()->click();
            QCOMPARE(r.helpTopics.size(), topics + 1);
            QVERIFY2(!r.helpTopics.last().isEmpty(), command.c_str());
        }
        QVERIFY(!dialogs.Find("strip-all-tags"));
        QVERIFY(!dialogs.Show("strip-all-tags"));
    }

    // Every toolbar button does its one thing: it opens its registered dialog, or asks its
    // row's question (answered No here, so nothing runs), or runs its row at once.
    void everyButtonOpensItsDialogOrAsksOrRuns() {
        Recorder r;
        WebsitesActions websites(r.context, &r.window);
        OperationActions others(r.context, &r.window);
        QList<QAction*> buttons = websites.ToolbarActions();
        for (FileMode mode : {FileMode::Images, FileMode::Audio, FileMode::Generic}) {
            for (QAction* a : others.ToolbarActions(mode)) {
                if (a && OperationActions::Available(a)) buttons << a;
            }
        }
        int dialogs = 0, questions = 0, runs = 0;
        for (QAction* action : buttons) {
            if (!action) continue;
            std::string command = action->data().toString().toStdString();
            if (command.empty()) command = action->objectName().toStdString();
            const Operation* op = Operations().Find(command);
            QVERIFY2(op, command.c_str());
            r.dialogs.clear();
            r.runs.clear();
            r.prompt.questions.clear();
            r.prompt.yesNoAnswers = {false};
            action->trigger();
            if (!r.dialogs.empty()) {
                ++dialogs;
                QCOMPARE(r.dialogs, std::vector<std::string>{command});
                QVERIFY2(OperationDialogs::Registered(command), command.c_str());
                QVERIFY(r.runs.empty() && r.prompt.questions.isEmpty());
            } else if (!op->question.empty()) {
                ++questions;
                QCOMPARE(r.prompt.questions, QStringList{QString::fromStdString(op->question)});
                QVERIFY(r.runs.empty());
            } else {
                ++runs;
                QCOMPARE(r.runs, std::vector<std::string>{command});
            }
        }
        // Each kind of button is among them, so none of the branches above is dead.
        QVERIFY(dialogs > 0 && questions > 0 && runs > 0);
    }

    // A page's caption before and after opening a file (the main window shows Caption() on a
    // mode switch and what the page announces in between).
    void editorPagesCaptionTheirFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TEmptyEditorPage image(QStringLiteral("Image Editor"), QStringLiteral("-"));
        TGenericEditorPage generic;
        struct Case {
            TEditorPage* page;
            QString title;
            QString announced;  // the caption the page announces on opening
        };
        const Case cases[] = {{&image, " Image Editor", " Image Editor - notes.txt"},
                              {&generic, " Generic Editor", "Generic Editor - notes.txt"}};
        for (const auto& [page, title, announced] : cases) {
            QCOMPARE(page->Caption(), title);
            QSignalSpy captions(page, &TEditorPage::captionChanged);
            QVERIFY(page->OpenFile(path));
            QCOMPARE(page->CurrentFile(), path);
            QCOMPARE(page->Caption(), title + " - notes.txt");
            QCOMPARE(captions.size(), 1);
            QCOMPARE(captions[0][0].toString(), announced);
            QVERIFY(page->CanLeave());
        }
    }
};

QTEST_MAIN(OperationFrameTest)
#include "OperationFrameTest.moc"
