// Ticking the listed files all at once: each file queued once, other folders' ticks kept, the
// selection kept without being announced (an announced selection reopens the editor's file),
// and the operation buttons enabled only while files are ticked and the operation can run.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include "FakePrompt.h"
#include "TestFiles.h"
#include "engine/Queue.h"
#include "shell/FileTicking.h"
#include "shell/OperationActions.h"
#include "shell/TFileSelector.h"
#include "shell/TMVCheckFileList.h"

using tavrik::test::TempDir;
using tavrik::test::WriteFile;

// Builds its own selector, labels, toolbar and queue rather than a main window, so FileTicking is
// driven directly and each effect can be read off its own widget.
class FileTickingTest : public QObject {
    Q_OBJECT

private slots:
    void listedFilesAreTickedAndUntickedTogether() {
        TempDir files;
        for (const char* name : {"x/a.txt", "x/b.txt", "x/c.txt", "y/other.txt"}) {
            WriteFile(files / name, name);
        }
        tavrik::test::FakePrompt prompt;
        QWidget window;
        auto* selector = new tavrik::TFileSelector(&prompt, &window);
        selector->SetFilterLines({{"All Files", "*"}});
        auto* count = new QLabel(&window);
        auto* status = new QLabel(&window);
        auto* toolbar = new QToolBar(&window);
        QAction* runs = toolbar->addAction(QStringLiteral("runs"));
        toolbar->addSeparator();
        QAction* notYet = toolbar->addAction(QStringLiteral("not yet available"));
        // Marked as unable to run, so it has to stay disabled even once files are ticked, while
        // the runs action beside it follows the ticks.
        tavrik::OperationActions::SetAvailable(notYet, false);
        tavrik::TQueue queue;
        // FileTicking keeps the queue, the count and status labels and the toolbar's actions in
        // step. The test changes ticks only through it and reads the results from the queue and
        // the widgets.
        tavrik::FileTicking ticking(queue, selector, count, status, {toolbar});
        int announced = 0;
        connect(selector, &tavrik::TFileSelector::selectionChanged, [&] { ++announced; });
        QCOMPARE(count->text(), QStringLiteral("0 checked files"));

        selector->SelectFolder(QString::fromStdString(files / "y"));
        // Queues y/other.txt first, which is why it is still the queue's front after x's files
        // join.
        ticking.CheckAll();
        selector->SelectFolder(QString::fromStdString(files / "x"));
        tavrik::TMVCheckFileList* list = selector->FileList();
        list->SelectRow(1);
        const int announcedBefore = announced;
        // Row 0 is ticked alone while row 1 stays selected, taking the queue from 1 to 2. The
        // first CheckAll then adds only the two unticked files, for 4, and the second adds none.
        ticking.CheckFile(list->Model()->FullPath(0));
        ticking.CheckAll();
        ticking.CheckAll();
        QCOMPARE(queue.Count(), 4);
        QCOMPARE(queue.Files().front(), files / "y/other.txt");
        QCOMPARE(count->text(), QStringLiteral("4 checked files"));
        QCOMPARE(list->SelectedRow(), 1);
        QVERIFY(runs->isEnabled());
        QVERIFY(!notYet->isEnabled());

        // Removes x's three files only; the tick queued from folder y stays.
        ticking.UncheckAll();
        QCOMPARE(queue.Files(), std::vector<std::string>{files / "y/other.txt"});
        QCOMPARE(list->SelectedRow(), 1);
        QCOMPARE(announced, announcedBefore);
        QVERIFY(runs->isEnabled());  // a file elsewhere is still ticked

        ticking.UncheckEverywhere();
        QCOMPARE(queue.Count(), 0);
        QCOMPARE(count->text(), QStringLiteral("0 checked files"));
        QVERIFY(!runs->isEnabled());
    }
};

QTEST_MAIN(FileTickingTest)
#include "FileTickingTest.moc"
