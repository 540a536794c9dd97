// Ticking and unticking every file in a folder and its subfolders from the folder tree's menu,
// with the mouse and with the keyboard. Runs on the offscreen platform with a fake prompt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileSystemModel>
#include <QMenu>
#include <QTest>
#include <memory>

#include "FakePrompt.h"
#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "shell/TFileSelector.h"
#include "shell/TFolderTree.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"

using tavrik::TFolderTree;
using tavrik::TFormMain;
using tavrik::test::TempDir;
using tavrik::test::WriteFile;

class TickFolderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<tavrik::test::DesktopSandbox> sandbox_;
    tavrik::test::FakePrompt prompt_;
    std::unique_ptr<TFormMain> window_;

    std::string Path(const char* name) const { return sandbox_->files / name; }
    TFolderTree* Tree() const { return window_->findChild<tavrik::TFileSelector*>()->FolderTree(); }
    QModelIndex Node(const char* name) const {
        return Tree()->FolderModel()->index(QString::fromStdString(Path(name)));
    }
    bool IsListedTicked(const QString& name) const {
        auto* model = window_->FileList()->Model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == name) return model->IsTicked(r);
        }
        return false;
    }
    // Picks an entry of the open folder menu with the arrow keys and Enter.
    void ChooseFromMenu(int position) {
        QMenu* menu = Tree()->FolderMenu();
        QTRY_VERIFY(menu->isVisible());
        for (int i = 0; i <= position; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
    }
    // Right-clicks a folder's node in the tree.
    void RightClick(const char* folder) {
        const QModelIndex node = Node(folder);
        QVERIFY(node.isValid());
        Tree()->scrollTo(node);
        QTRY_VERIFY(Tree()->visualRect(node).isValid());
        const QPoint at = Tree()->visualRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &event);
    }

private slots:
    void init() {
        sandbox_ = std::make_unique<tavrik::test::DesktopSandbox>();
        WriteFile(sandbox_->program / "imagefilters.txt", "Pictures=*.png,*.jpg\r\n");
        // Nested folders, a hidden folder and file, a linked folder, files the filter hides.
        for (const char* n : {"top/b.jpg", "top/a.png", "top/notes.txt", "top/sub/c.png",
                              "top/sub/deeper/d.PNG", "top/sub/readme.txt", "top/.hidden/h.png",
                              "top/.h.png", "elsewhere/l.png", "other/o.png"}) {
            WriteFile(sandbox_->files / n, "x");
        }
        QVERIFY(::symlink(Path("elsewhere").c_str(), Path("top/linked").c_str()) == 0);
        window_ = std::make_unique<TFormMain>(&prompt_);
        window_->resize(900, 700);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        window_.reset();
        sandbox_.reset();
    }

    void menuTicksAndUnticksTheFilteredFilesBeneathAFolder() {
        window_->SelectFolder(QString::fromStdString(Path("other")));
        window_->Ticking().CheckAll();  // a tick elsewhere stays first and stays put
        window_->SelectFolder(QString::fromStdString(Path("top")));

        RightClick("top");
        ChooseFromMenu(0);  // Tick all files in this folder and its subfolders
        const std::vector<std::string> ticked = {Path("other/o.png"), Path("top/a.png"),
                                                 Path("top/b.jpg"), Path("top/sub/c.png"),
                                                 Path("top/sub/deeper/d.PNG")};
        QCOMPARE(window_->Queue().Files(), ticked);
        QCOMPARE(window_->CountText(), QStringLiteral("5 checked files"));
        QVERIFY(window_->ModeActions(window_->Modes().Current()).first()->isEnabled());
        // The shown folder's list shows its ticks at once, another folder's when it is shown.
        QVERIFY(IsListedTicked(QStringLiteral("a.png")));
        window_->SelectFolder(QString::fromStdString(Path("top/sub")));
        QVERIFY(IsListedTicked(QStringLiteral("c.png")));
        QCOMPARE(window_->StatusText(), QStringLiteral("4 files ticked in %1 and its subfolders")
                                            .arg(QString::fromStdString(Path("top"))));

        // Ticking again adds nothing twice; unticking a subfolder leaves the rest in order.
        RightClick("top");
        ChooseFromMenu(0);
        QCOMPARE(window_->Queue().Count(), 5);
        RightClick("top/sub");
        ChooseFromMenu(1);  // Untick all files in this folder and its subfolders
        QCOMPARE(
            window_->Queue().Files(),
            (std::vector<std::string>{Path("other/o.png"), Path("top/a.png"), Path("top/b.jpg")}));
        QCOMPARE(window_->CountText(), QStringLiteral("3 checked files"));
        QVERIFY(!IsListedTicked(QStringLiteral("c.png")));
    }

    void keyboardOpensTheMenuOnTheCurrentFolder() {
        window_->SelectFolder(QString::fromStdString(Path("top")));
        Tree()->setFocus();
        QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier);
        ChooseFromMenu(0);
        QCOMPARE(window_->Queue().Count(), 4);
        // The menu key reaches the tree as a context menu request from the keyboard.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
        QApplication::sendEvent(Tree(), &menuKey);
        ChooseFromMenu(1);
        QCOMPARE(window_->Queue().Count(), 0);
        QCOMPARE(window_->CountText(), QStringLiteral("0 checked files"));
        QVERIFY(!window_->ModeActions(window_->Modes().Current()).first()->isEnabled());
    }

    void aFolderThatCannotBeReadIsNamedOnceAndTheRestIsTicked() {
        // Folders nested so deep that the last one's path is too long to open, even for root.
        const std::string name(200, 'd');
        ::mkdir(Path("top/deep").c_str(), 0755);
        int fd = ::open(Path("top/deep").c_str(), O_DIRECTORY | O_RDONLY);
        for (int level = 0; level < 25 && fd >= 0; ++level) {
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) ::close(fd);
        window_->Ticking().TickFolder(QString::fromStdString(Path("top")), true);
        tavrik::test::RunCommand("rm -rf " + tavrik::test::ShellQuote(Path("top/deep")));
        QCOMPARE(window_->Queue().Count(), 4);
        const QString status = window_->StatusText();
        QVERIFY2(status.startsWith(QStringLiteral("4 files ticked in ")), qPrintable(status));
        QCOMPARE(status.count(QStringLiteral("Could not read")), 1);
        QVERIFY2(status.contains(QString::fromStdString(Path("top/deep/") + name)),
                 qPrintable(status));
    }
};

QTEST_MAIN(TickFolderTest)
#include "TickFolderTest.moc"
