// The main window without a mouse: the command palette, the shortcuts, the mnemonics, the Tab
// order, the accessible names of the buttons and lists, and the caption colours on a dark
// palette. Runs on the offscreen platform with a fake prompt.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <memory>

#include "../shell/FakePrompt.h"
#include "Operations.h"
#include "TestFiles.h"
#include "common/CaptionBar.h"
#include "common/TEditorPage.h"
#include "common/ThemeColours.h"
#include "engine/OperationTable.h"
#include "files/TFormChangeFileExtensions.h"
#include "palette/FuzzyMatch.h"
#include "palette/MainWindowKeyboard.h"
#include "platform/ProgramFolder.h"
#include "shell/ModeTable.h"
#include "shell/TFileSelector.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"

using tavrik::FileMode;
using tavrik::MainWindowKeyboard;
using tavrik::TFormMain;
using tavrik::test::FakePrompt;
using tavrik::test::TempDir;
using tavrik::test::WriteFile;

// Lets FileMode travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(FileMode)

namespace {

// A dark palette as desktops give it: light text on dark grey, with an accent highlight.
QPalette DarkPalette(const QColor& highlight, const QColor& highlightedText) {
    // Only the highlight pair changes from row to row; the other roles stay fixed dark greys with
    // light text.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    return p;
}

// The command an action runs: toolbar actions carry it as their name or their data.
QString CommandOf(const QAction* a) {
    // The data wins when it is a non-empty string; otherwise the object name is used, so both ways
    // of tagging an action compare alike.
    return a->data().toString().isEmpty() ? a->objectName() : a->data().toString();
}

}  // namespace

// Every slot runs against a fresh window built in init and torn down in cleanup.
class KeyboardAccessTest : public QObject {
    Q_OBJECT

private:
    // A new sandbox per test; the files written here go under its files and program folders.
    std::unique_ptr<tavrik::test::DesktopSandbox> sandbox_;
    // The window is given a pointer to this prompt; it is declared before window_, so the window
    // is destroyed first.
    FakePrompt prompt_;
    std::unique_ptr<TFormMain> window_;

    MainWindowKeyboard* Keyboard() const { return window_->findChild<MainWindowKeyboard*>(); }
    // The folder may itself contain a slash, as in "deep/sub", because the file name is appended
    // after it.
    std::string FilePath(const char* folder, const char* name) const {
        return sandbox_->files / folder + "/" + name;
    }
    void Open(const char* folder) {
        window_->SelectFolder(QString::fromStdString(sandbox_->files / folder));
    }
    // Sorted so the comparisons do not depend on the order of the list model.
    QStringList ListedNames() const {
        QStringList names;
        auto* model = window_->FileList()->Model();
        for (int r = 0; r < model->rowCount(); ++r) names << model->index(r, 0).data().toString();
        names.sort();
        return names;
    }
    // Reads a page back from the "site" folder that the Websites tests open.
    QString Text(const char* page) const {
        return QString::fromStdString(tavrik::test::ReadFile(FilePath("site", page)));
    }
    // Keyboard events in QTest reach the shortcuts only when the window is active, so this waits
    // for activation.
    void ShowActive() {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Opens the palette with Ctrl+Shift+P, types `filter` and presses Enter.
    void RunFromPalette(const QString& filter) {
        // Checks the palette opens on Ctrl+Shift+P and closes once Enter runs the top match.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        tavrik::CommandPalette* palette = Keyboard()->Palette();
        QVERIFY(palette->isVisible());
        QTest::keyClicks(palette->FilterLine(), filter);
        QTest::keyClick(palette->FilterLine(), Qt::Key_Return);
        QVERIFY(!palette->isVisible());
    }

private slots:
    // Each test starts from one filter file per file kind, written before the window is
    // constructed.
    void init() {
        sandbox_ = std::make_unique<tavrik::test::DesktopSandbox>();
        WriteFile(sandbox_->program / "imagefilters.txt", "Pictures=*.png,*.jpg\r\n");
        WriteFile(sandbox_->program / "audiofilters.txt", "Audio Files=*.mp3,*.ogg\r\n");
        WriteFile(sandbox_->program / "webfilters.txt", "Web Pages=*.htm,*.html\r\n");
        WriteFile(sandbox_->program / "genericfilters.txt", "All Files=*\r\n");
        // Replaces the prompt with a fresh one, so questions and scripted answers from the
        // previous test are gone.
        prompt_ = FakePrompt();
        window_ = std::make_unique<TFormMain>(&prompt_);
        window_->SetUrlOpener([](const QUrl&) { return true; });  // Help opens no browser here
    }
    // The window goes first while the sandbox it uses still exists; the application palette is put
    // back because the caption test changes it.
    void cleanup() {
        window_.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
        sandbox_.reset();
    }

    // A score of 0 or more means the pattern matched; case and spaces are ignored, and letters
    // must appear in order.
    void fuzzyScoreMatchesLettersInOrder_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("initials") << "chkall"
                                  << "Check All" << true;
        QTest::newRow("case and spaces") << "UNCHECK all"
                                         << "Uncheck All" << true;
        QTest::newRow("empty pattern") << ""
                                       << "Refresh" << true;
        // In "Call" the only 'a' comes before both 'l's, so "lla" cannot be matched in order.
        QTest::newRow("out of order") << "lla"
                                      << "Call" << false;
        QTest::newRow("letter missing") << "undox"
                                        << "Undo" << false;
    }
    void fuzzyScoreMatchesLettersInOrder() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(tavrik::FuzzyScore(pattern, text) >= 0, matches);
    }

    // "ua" lands on two word starts in "Uncheck All" but on a letter inside "last" in "Undo last";
    // "undo" as one run in "Undo" beats the same letters spread out.
    void fuzzyScorePrefersWordStartsAndRuns() {
        using tavrik::FuzzyScore;
        QVERIFY(FuzzyScore("ua", "Uncheck All") > FuzzyScore("ua", "Undo last"));
        QVERIFY(FuzzyScore("undo", "Undo") >
                FuzzyScore("undo", "Uncheck All Files in All Directories"));
    }

    // One row per tab, named by its caption, so a failure names the mode.
    void paletteListsEveryRowOfTheMode_data() {
        QTest::addColumn<FileMode>("mode");
        for (int i = 0; i < tavrik::kModeCount; ++i) {
            QTest::newRow(tavrik::ModeAtTab(i).caption) << tavrik::ModeAtTab(i).mode;
        }
    }
    // Every operation of the mode must reach the palette by its command, and the program's own
    // commands must be listed by title as well.
    void paletteListsEveryRowOfTheMode() {
        QFETCH(FileMode, mode);
        QVERIFY(window_->Modes().Request(mode));
        Keyboard()->ActionPalette()->trigger();
        tavrik::CommandPalette* palette = Keyboard()->Palette();
        QVERIFY(palette->isVisible());
        QStringList commands;
        for (const tavrik::PaletteEntry& e : Keyboard()->Entries()) commands << CommandOf(e.action);
        for (const tavrik::Operation* row : tavrik::Operations().RowsOfMode(mode)) {
            QVERIFY2(commands.contains(QString::fromStdString(row->command)), row->command.c_str());
        }
        const QStringList titles = palette->ListedTitles();
        for (const char* program : {"Check All", "Uncheck All", "Undo", "Refresh", "Help"}) {
            QVERIFY2(titles.contains(program), program);
        }
        QVERIFY(titles.contains(QStringLiteral("Options...")));
        // Nothing ticked: the operations are listed but cannot run.
        QAction* first = window_->ModeActions(mode).value(0);
        QVERIFY(first && !first->isEnabled());
        palette->FilterLine()->setText(first->text().remove('&'));
        QCOMPARE(palette->ListedTitles().value(0), first->text());
        QVERIFY(!palette->RunChosen());
        palette->reject();
    }

    // Each row's text carries the shortcut in native form, and a filter that matches nothing
    // leaves an empty list that runs nothing.
    void paletteShowsShortcutsAndFilters() {
        Keyboard()->ShowPalette();
        tavrik::CommandPalette* palette = Keyboard()->Palette();
        palette->FilterLine()->setText(QStringLiteral("chk all"));
        QCOMPARE(palette->ListedTitles().value(0), QStringLiteral("Check All"));
        QVERIFY(palette->List()->item(0)->text().contains(
            QKeySequence(QStringLiteral("Ctrl+Shift+A")).toString(QKeySequence::NativeText)));
        palette->FilterLine()->setText(QStringLiteral("qqqq"));
        QVERIFY(palette->ListedTitles().isEmpty());
        QVERIFY(!palette->RunChosen());
        palette->reject();
    }

    // A question row and a dialog row of Generic, run from the palette with the keyboard only.
    void paletteRunsOperationsAsTheirButtons() {
        for (const char* n : {"Read Me.TXT", "notes.txt"}) WriteFile(FilePath("x", n), n);
        QVERIFY(window_->Modes().Request(FileMode::Generic));
        Open("x");
        ShowActive();
        // Ctrl+Shift+A ticks both files, which the operations below need.
        QTest::keyClick(window_.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window_->Queue().Count(), 2);

        // The lowercase row asks its question through the fake prompt and then renames both files.
        RunFromPalette(QStringLiteral("lowercase"));
        QTRY_COMPARE(ListedNames(), (QStringList{"notes.txt", "read me.txt"}));
        QCOMPARE(prompt_.questions.value(0), QStringLiteral("Change filename case?"));

        // The dialog row opens its dialog (modal), filled in and confirmed from the keyboard.
        bool dialogShown = false;
        // The 50 ms timer fires once while the dialog opened from the palette is modal; if no such
        // dialog is up it does nothing, dialogShown stays false and the QTRY check fails.
        QTimer::singleShot(50, this, [&] {
            auto* dialog =
                qobject_cast<tavrik::TFormChangeFileExtensions*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogShown = true;
            dialog->EditTarget()->setText(QStringLiteral("md"));
            dialog->ButtonOK()->click();
        });
        RunFromPalette(QStringLiteral("change ext"));
        QTRY_VERIFY(dialogShown);
        QTRY_COMPARE(ListedNames(), (QStringList{"notes.md", "read me.md"}));
    }

    // The folder tree's menu is in the palette too, for the folder current in the tree.
    void paletteTicksTheFolderCurrentInTheTree() {
        WriteFile(FilePath("deep", "a.txt"), "a");
        WriteFile(FilePath("deep/sub", "b.txt"), "b");
        WriteFile(FilePath("other", "c.txt"), "c");
        QVERIFY(window_->Modes().Request(FileMode::Generic));
        Open("deep");
        ShowActive();
        // Ticking and unticking act on the folder current in the tree, opened here as "deep"; the
        // queue is expected to hold 2 and then 0.
        RunFromPalette(QStringLiteral("tick all files in this folder"));
        QTRY_COMPARE(window_->Queue().Count(), 2);
        RunFromPalette(QStringLiteral("untick all files in this folder"));
        QTRY_COMPARE(window_->Queue().Count(), 0);
    }

    void shortcutsTriggerTheirActions() {
        for (const char* n : {"a.htm", "b.htm"}) WriteFile(FilePath("site", n), "<p><b>x</b></p>");
        QVERIFY(window_->Modes().Request(FileMode::Websites));
        Open("site");
        ShowActive();
        auto key = [&](int k, Qt::KeyboardModifiers m) {
            QTest::keyClick(window_.get(), Qt::Key(k), m);
        };
        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

        // Ctrl+Shift+A ticks both pages and Ctrl+Shift+U clears the queue.
        key(Qt::Key_A, ctrlShift);
        QCOMPARE(window_->Queue().Count(), 2);
        key(Qt::Key_U, ctrlShift);
        QCOMPARE(window_->Queue().Count(), 0);

        // F5 lists a file made behind the program's back.
        WriteFile(FilePath("site", "c.htm"), "<p>");
        key(Qt::Key_F5, Qt::NoModifier);
        QCOMPARE(ListedNames(), (QStringList{"a.htm", "b.htm", "c.htm"}));

        // A run, then Ctrl+Z puts the files back.
        key(Qt::Key_A, ctrlShift);
        QAction* strip = nullptr;
        for (QAction* a : window_->ModeActions(FileMode::Websites)) {
            if (CommandOf(a) == QStringLiteral("strip-all-tags")) strip = a;
        }
        QVERIFY(strip && strip->isEnabled());
        strip->trigger();
        // Stripping leaves just the text with a trailing newline, hence trimmed; Ctrl+Z must
        // restore the exact original bytes.
        QCOMPARE(Text("a.htm").trimmed(), QStringLiteral("x"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text("a.htm"), QStringLiteral("<p><b>x</b></p>"));

        // Ctrl+1..4 switch modes through the tabs, with the question when files are ticked.
        prompt_.questions.clear();
        // The first Ctrl+4 is answered No, so the mode stays Websites after one question; the test
        // expects the second press to switch to Generic.
        prompt_.yesNoAnswers = {false};
        key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(window_->Modes().Current(), FileMode::Websites);
        QCOMPARE(prompt_.questions.size(), 1);
        key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(window_->Modes().Current(), FileMode::Generic);
        // Ctrl+1 plus i selects tab i, so the keys follow the tab order given by ModeAtTab.
        for (int i = 0; i < tavrik::kModeCount; ++i) {
            key(Qt::Key_1 + i, Qt::ControlModifier);
            QCOMPARE(window_->Modes().Current(), tavrik::ModeAtTab(i).mode);
        }
    }

    void mnemonicsPressTheTopBarButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("Options") << int(Qt::Key_O) << "&Options...";
        QTest::newRow("Help") << int(Qt::Key_H) << "&Help";
        QTest::newRow("About") << int(Qt::Key_A) << "&About";
    }
    // The button is found by its label, ampersand included, and pressed is set from its default
    // action's triggered signal.
    void mnemonicsPressTheTopBarButtons() {
        QFETCH(int, key);
        QFETCH(QString, label);
        ShowActive();
        QToolButton* button = nullptr;
        for (auto* b : window_->findChildren<QToolButton*>()) {
            if (b->text() == label) button = b;
        }
        QVERIFY(button);
        bool pressed = false;
        connect(button->defaultAction(), &QAction::triggered, this, [&] { pressed = true; });
        // Options and About are modal dialogs: closed as soon as they show.
        QTimer closer;
        // Every 20 ms the timer closes whatever modal widget is up, so Options and About cannot
        // block the test.
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start(20);
        QTest::keyClick(window_.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(pressed);  // a mnemonic clicks the button after a short animation
    }

    // The chain holds four stops: the folder tree, the filter box, the file list and a widget
    // inside the current editor page.
    void tabGoesTreeFilterListEditorAndBack() {
        QVERIFY(window_->Modes().Request(FileMode::Websites));
        WriteFile(FilePath("site", "a.htm"), "<p>");
        Open("site");
        ShowActive();
        const QList<QWidget*> chain = Keyboard()->TabChain();
        QCOMPARE(chain.size(), 4);
        QCOMPARE(chain[0], window_->findChild<tavrik::TFileSelector*>()->FolderTree());
        QCOMPARE(chain[1], window_->FilterBox());
        QCOMPARE(chain[2], window_->FileList());
        QVERIFY(window_->EditorPage(FileMode::Websites)->isAncestorOf(chain[3]));

        chain[0]->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), chain[0]);
        // Plain Tab walks the first three stops forward in chain order.
        for (int i = 1; i <= 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), chain[i]);
        }
        // The editor keeps Tab for its text; Ctrl+Tab leaves it for the tree.
        QTest::keyClick(chain[3], Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), chain[0]);
        // Back again: Shift+Tab, and Ctrl+Shift+Tab out of the editor.
        QTest::keyClick(chain[0], Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), chain[3]);
        QTest::keyClick(chain[3], Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), chain[2]);
        for (int i : {1, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), chain[i]);
        }

        // The image editor page takes part too: Tab from the list goes into it.
        QVERIFY(window_->Modes().Request(FileMode::Images));
        const QList<QWidget*> images = Keyboard()->TabChain();
        QCOMPARE(images.size(), 4);
        QVERIFY(window_->EditorPage(FileMode::Images)->isAncestorOf(images[3]) ||
                images[3] == window_->EditorPage(FileMode::Images));
    }

    // Only tool buttons with a default action are checked; each must have a name with no mnemonic
    // ampersand left in it.
    void everyButtonAndListHasAnAccessibleName() {
        window_->show();
        for (QToolButton* b : window_->findChildren<QToolButton*>()) {
            // Line edits' clear buttons are named by Qt itself.
            if (!b->defaultAction() || qobject_cast<QLineEdit*>(b->parentWidget())) continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                     qPrintable(b->defaultAction()->objectName()));
            QVERIFY(!face->text(QAccessible::Name).contains('&'));
        }
        // The operation's button text is checked too, with no ampersand.
        QCOMPARE(window_->OperationAction("resize")->text(), QStringLiteral("Resize"));
        for (QWidget* w : Keyboard()->TabChain()) QVERIFY(!w->accessibleName().isEmpty());
        // Each editor page is named by the editor title from the mode table.
        for (int i = 0; i < tavrik::kModeCount; ++i) {
            QCOMPARE(window_->EditorPage(tavrik::ModeAtTab(i).mode)->accessibleName(),
                     QString::fromLatin1(tavrik::ModeAtTab(i).editorTitle));
        }
    }

    void captionColoursOnLightAndDarkPalettes_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        // The light row uses Fusion's own palette; the three dark rows differ only in their
        // highlight colours.
        QTest::newRow("light") << QStyleFactory::create("Fusion")->standardPalette() << false;
        QTest::newRow("dark, blue accent")
            << DarkPalette(QColor(0x3d, 0xae, 0xe9), QColor(0xfc, 0xfc, 0xfc)) << true;
        QTest::newRow("dark, pale accent with white text")
            << DarkPalette(QColor(0xf0, 0xe0, 0x90), Qt::white) << true;
        // Here the palette's own highlight text barely stands out from its highlight, yet the
        // caption colours must still reach the contrast ratio.
        QTest::newRow("dark, grey accent with grey text")
            << DarkPalette(QColor(0x50, 0x50, 0x50), QColor(0x60, 0x60, 0x60)) << true;
    }
    void captionColoursOnLightAndDarkPalettes() {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QCOMPARE(tavrik::IsDarkPalette(palette), dark);
        const tavrik::RoleColours caption = tavrik::CaptionColours(palette);
        const tavrik::RoleColours panel = tavrik::PanelColours(palette);
        // Both the caption and the panel colours must reach a contrast ratio of at least 4.5 to 1,
        // whichever palette is given.
        QVERIFY(tavrik::ContrastRatio(caption.background, caption.text) >= 4.5);
        QVERIFY(tavrik::ContrastRatio(panel.background, panel.text) >= 4.5);
        // A light palette gets the fixed navy caption with white text on a white panel; a dark one
        // gets a caption that differs from both the window colour and that navy.
        if (!dark) {
            QCOMPARE(caption.background, QColor(0x1d, 0x35, 0x57));
            QCOMPARE(caption.text, QColor(Qt::white));
            QCOMPARE(panel.background, QColor(Qt::white));
        } else {
            // Set off from the window, not the light theme's navy.
            QVERIFY(caption.background != palette.color(QPalette::Window));
            QVERIFY(caption.background != QColor(0x1d, 0x35, 0x57));
        }

        // A caption bar follows the application palette as it changes.
        std::unique_ptr<QLabel> bar(tavrik::MakeCaptionBar(QStringLiteral(" Caption"), nullptr));
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        QVERIFY(bar->styleSheet().contains(caption.background.name()));
        QVERIFY(bar->styleSheet().contains(caption.text.name()));
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
