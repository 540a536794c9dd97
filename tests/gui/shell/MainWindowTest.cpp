// The main window end to end: start-up and settings, modes, ticks, the Generic and Audio
// operations, undo, options and help. Runs on the offscreen platform with a fake prompt.
#include <Qsci/qsciscintilla.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <atomic>

#include <memory>

#include "FakePrompt.h"
#include "Operations.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "editors/TFormOptions.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/RunReport.h"
#include "files/GenericFile.h"
#include "files/TFormAudioSwopFileNameComponents.h"
#include "files/TFormChangeFileExtensions.h"
#include "files/TGenericEditorPage.h"
#include "html/WebsitesMode.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "run/TFormRunReport.h"
#include "shell/OperationDialogs.h"
#include "shell/RunSettings.h"
#include "shell/Settings.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"
#include "support/RowOfName.h"

using tavrik::TFormMain;
using tavrik::test::FakePrompt;
using tavrik::test::ReadFile;
using tavrik::test::TempDir;
using tavrik::test::WriteFile;

namespace {

using tavrik::FileMode;
// Short names for the four modes. Tests compare tab indices with int(mode), so the mode tabs are
// expected in the order of FileMode's values.
constexpr FileMode Images = FileMode::Images;
constexpr FileMode Audio = FileMode::Audio;
constexpr FileMode Websites = FileMode::Websites;
constexpr FileMode Generic = FileMode::Generic;

// Reads back what the window stored under a section and key, as a string, so a test can compare it
// with the value it expects written.
std::string Setting(const char* section, const char* key) {
    return tavrik::ReadSetting(section, key);
}

}  // namespace

// Each test slot runs on a fresh sandbox and window, built in init and destroyed in cleanup.
// prompt_ carries the answers a test queues for questions and texts, and records the questions,
// errors and infos shown. A test therefore sets answers before the action that asks, and reads the
// records afterwards.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can make a new one for each test and cleanup can drop it after the
    // window.
    std::unique_ptr<tavrik::test::DesktopSandbox> sandbox_;
    FakePrompt prompt_;
    std::unique_ptr<TFormMain> window_;

    QString Folder(const char* name) const {
        return QString::fromStdString(sandbox_->files / name);
    }
    // Joins a sandbox folder and a file name into the full path the list and queue use;
    // FilePath("x", "a.txt") gives the sandbox's files folder followed by /x/a.txt.
    std::string FilePath(const char* folder, const char* name) const {
        return sandbox_->files / folder + "/" + name;
    }
    // The old window is destroyed before the new one is made, so the new window reads only what
    // the old one left in the settings, as after a restart. settingsSurviveARestart and
    // unknownModeLetterStartsInImages rely on this.
    void NewWindow() {
        window_.reset();
        window_ = std::make_unique<TFormMain>(&prompt_);
    }
    // Lists a folder of the test's files in the file list.
    void Open(const char* folder) { window_->SelectFolder(Folder(folder)); }
    // Gives -1 when the name is not listed; Tick turns that into a failure and IsTicked into
    // false.
    int RowOf(const QString& name) const { return tavrik::test::RowOfName(*window_, name); }
    // Sorted, so comparisons do not depend on the list's own sort order.
    // listIsSortedAndHeaderClicksSort reads rows unsorted instead, because that order is what it
    // tests.
    QStringList ListedNames() const {
        QStringList names;
        auto* model = window_->FileList()->Model();
        for (int r = 0; r < model->rowCount(); ++r) names << model->index(r, 0).data().toString();
        names.sort();
        return names;
    }
    // Ticks or unticks an item as a click on its check box does.
    void Tick(const QString& name, bool ticked = true) {
        // Goes through setData with CheckStateRole rather than calling FileTicking, so the model's
        // own path from check state to queue is exercised.
        auto* model = window_->FileList()->Model();
        const int row = RowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        model->setData(model->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked,
                       Qt::CheckStateRole);
    }
    // False for a name that is not listed at all, so it cannot tell an unticked file from a
    // missing one; tests check ListedNames for that.
    bool IsTicked(const QString& name) const {
        const int row = RowOf(name);
        return row >= 0 && window_->FileList()->Model()->IsTicked(row);
    }
    // True when any of the mode's toolbar actions is enabled. The tests read it as "the operations
    // can run", which is expected to hold exactly while files are ticked.
    bool AnyOperationEnabled(FileMode mode) const {
        for (QAction* a : window_->ModeActions(mode)) {
            if (a->isEnabled()) return true;
        }
        return false;
    }

private slots:
    // The four filter files are written before NewWindow because the window reads them when it is
    // built. Images starts on "Pictures", and Generic's second line makes filter 1 "Text Files".
    // Each line is Name=patterns ending in CR LF. prompt_ is reset so that answers or records left
    // by the previous test do not leak in.
    void init() {
        sandbox_ = std::make_unique<tavrik::test::DesktopSandbox>();
        WriteFile(sandbox_->program / "imagefilters.txt", "Pictures=*.png,*.jpg\r\n");
        WriteFile(sandbox_->program / "audiofilters.txt",
                  "Audio Files=*.mp3,*.ogg\r\nAll Files=*\r\n");
        WriteFile(sandbox_->program / "webfilters.txt",
                  "Web Pages=*.htm,*.html\r\nAll Files=*\r\n");
        WriteFile(sandbox_->program / "genericfilters.txt", "All Files=*\r\nText Files=*.txt\r\n");
        prompt_ = FakePrompt();
        NewWindow();
    }
    // The window goes first, while its settings and file folders still exist; only then is the
    // sandbox removed and the environment restored.
    void cleanup() {
        window_.reset();
        sandbox_.reset();
    }

    // With no settings yet, the window starts in Images with five undo levels and writes UNDO=5 at
    // once. Every Images operation stays disabled because nothing is ticked.
    void firstStartHasDefaults() {
        QCOMPARE(window_->Modes().Current(), Images);
        QCOMPARE(window_->ModeTabs()->currentIndex(), int(Images));
        QCOMPARE(window_->Undo().Levels(), 5);
        QCOMPARE(Setting("OPTIONS", "UNDO"), std::string("5"));
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral(" Image Editor"));
        QCOMPARE(window_->CountText(), QStringLiteral("0 checked files"));
        QCOMPARE(window_->ActionUndo()->text(), QStringLiteral("Undo"));
        QVERIFY(!window_->ActionUndo()->isEnabled());
        QCOMPARE(window_->ActionUndo()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Morvantis Tavrik 6.6"));
        QCOMPARE(window_->FilterBox()->currentText(), QStringLiteral("Pictures"));
        QVERIFY(!AnyOperationEnabled(Images));
    }

    // Closing saves the mode as its letter (A for Audio), the listed folder and the layout. Values
    // written by hand afterwards (LEFTPANE 240, WORDWRAP 1) are what the next window takes,
    // together with the mode's filters, its caption and the folder's listing.
    void settingsSurviveARestart() {
        WriteFile(FilePath("music", "a.mp3"), "x");
        Open("music");
        QVERIFY(window_->Modes().Request(Audio));
        QVERIFY(prompt_.questions.isEmpty());  // nothing ticked: no question
        window_->close();
        QCOMPARE(Setting("GENERAL", "FILEMODE"), std::string("A"));
        QCOMPARE(Setting("GENERAL", "LASTFOLDER"), Folder("music").toStdString());
        QCOMPARE(Setting("GENERAL", "LEFTPANE"), std::string("185"));
        QCOMPARE(Setting("GENERAL", "FILELIST_HEIGHT"), std::string("193"));
        QCOMPARE(Setting("GENERAL", "WORDWRAP"), std::string("0"));
        QVERIFY(!tavrik::IniFile(tavrik::PlacementFilePath()).Read("placement", "Width").empty());

        tavrik::WriteSetting("GENERAL", "LEFTPANE", "240");
        tavrik::WriteSetting("GENERAL", "WORDWRAP", "1");
        NewWindow();
        QCOMPARE(window_->ModeTabs()->currentIndex(), int(Audio));
        QCOMPARE(window_->FilterBox()->itemText(0), QStringLiteral("Audio Files"));
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral(" Audio Editor"));
        QCOMPARE(window_->CurrentFolder(), Folder("music"));
        QCOMPARE(ListedNames(), QStringList{"a.mp3"});
        QCOMPARE(window_->LeftPaneWidth(), 240);
        QVERIFY(window_->WordWrap());
    }

    // A mode letter the window does not know falls back to Images, and saving then replaces X with
    // I. A LEFTPANE that is not a number gives the layout default.
    void unknownModeLetterStartsInImages() {
        tavrik::WriteSetting("GENERAL", "FILEMODE", "X");
        tavrik::WriteSetting("GENERAL", "LEFTPANE", "wide");
        NewWindow();
        QCOMPARE(window_->Modes().Current(), Images);
        QCOMPARE(window_->LeftPaneWidth(), 185);  // not a number: the layout default
        window_->SaveSettings();
        QCOMPARE(Setting("GENERAL", "FILEMODE"), std::string("I"));
    }

    // Runs the next test twice, answering Yes once and No once to the mode-change question.
    void modeSwitchAsksWhenFilesAreTicked_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void modeSwitchAsksWhenFilesAreTicked() {
        QFETCH(bool, answer);
        for (const char* name : {"a.htm", "b.htm", "c.htm"})
            WriteFile(FilePath("site", name), "<p>");
        // Generic is chosen before the folder is listed, so the .htm files show under its All
        // Files filter.
        QVERIFY(window_->Modes().Request(Generic));
        Open("site");
        for (const char* name : {"a.htm", "b.htm", "c.htm"}) Tick(name);
        QCOMPARE(window_->CountText(), QStringLiteral("3 checked files"));
        QVERIFY(AnyOperationEnabled(Generic));

        prompt_.yesNoAnswers = {answer};
        // Request returns the answer. After Yes the switch happened and every tick went. After No
        // the mode, the tab, the three ticks and the enabled buttons are all as they were.
        QCOMPARE(window_->Modes().Request(Websites), answer);
        QCOMPARE(prompt_.questions.size(), 1);
        QVERIFY(prompt_.questions[0].startsWith("Changing the file type will uncheck all files."));
        if (answer) {
            QCOMPARE(window_->ModeTabs()->currentIndex(), int(Websites));
            QCOMPARE(window_->Queue().Count(), 0);
            QCOMPARE(window_->CountText(), QStringLiteral("0 checked files"));
            QVERIFY(!IsTicked("a.htm"));
            QVERIFY(!AnyOperationEnabled(Websites));
            QCOMPARE(window_->FilterBox()->currentText(), QStringLiteral("Web Pages"));
        } else {
            QCOMPARE(window_->ModeTabs()->currentIndex(), int(Generic));
            QCOMPARE(window_->Modes().Current(), Generic);
            QCOMPARE(window_->Queue().Count(), 3);
            QVERIFY(IsTicked("a.htm"));
            QVERIFY(AnyOperationEnabled(Generic));
        }
    }

    // The queue holds paths, not rows. A tick made in x survives listing y and coming back, and it
    // survives a filter that hides it. Filter 1 is Text Files, so only notes.txt shows while both
    // ticks stay queued.
    void ticksAddUpAcrossFoldersAndFilters() {
        WriteFile(FilePath("x", "a.htm"), "1");
        WriteFile(FilePath("x", "notes.txt"), "2");
        WriteFile(FilePath("y", "b.htm"), "3");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.htm");
        Open("y");
        Tick("b.htm");
        Open("x");
        QVERIFY(IsTicked("a.htm"));
        QVERIFY(!IsTicked("notes.txt"));
        QCOMPARE(window_->CountText(), QStringLiteral("2 checked files"));
        QCOMPARE(window_->SelectorCaptionText(), " File Selector - " + Folder("x"));

        // Another filter hides a.htm but keeps its tick; it comes back ticked.
        window_->ChooseFilter(1);
        QCOMPARE(ListedNames(), QStringList{"notes.txt"});
        QCOMPARE(window_->Queue().Count(), 2);
        window_->ChooseFilter(0);
        QVERIFY(IsTicked("a.htm"));

        // Unticking the last file disables the toolbar again.
        Tick("a.htm", false);
        // a.htm is unticked in x; b.htm then has to be unticked from y's listing, where it is
        // shown.
        Open("y");
        Tick("b.htm", false);
        QCOMPARE(window_->Queue().Count(), 0);
        QVERIFY(!AnyOperationEnabled(Generic));
    }

    // Space on the selected row ticks it and enables the operations; a second Space unticks it and
    // empties the queue again.
    void spaceTogglesTheSelectedItem() {
        WriteFile(FilePath("x", "a.txt"), "1");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        window_->FileList()->SelectRow(RowOf("a.txt"));
        QTest::keyClick(window_->FileList(), Qt::Key_Space);
        QVERIFY(IsTicked("a.txt"));
        QVERIFY(AnyOperationEnabled(Generic));
        QTest::keyClick(window_->FileList(), Qt::Key_Space);
        QVERIFY(!IsTicked("a.txt"));
        QCOMPARE(window_->Queue().Count(), 0);
        QVERIFY(!AnyOperationEnabled(Generic));
    }

    // Counts traced: other.txt plus 2.txt and 4.txt make 3. CheckAll adds 1, 3 and 5 for 6, and a
    // second CheckAll adds none. UncheckAll drops x's five and leaves 1, so the buttons stay on.
    // UncheckEverywhere, triggered through its action, leaves 0.
    void checkAllAddsEachFileOnce() {
        for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
            WriteFile(FilePath("x", n), n);
        }
        WriteFile(FilePath("y", "other.txt"), "o");
        QVERIFY(window_->Modes().Request(Generic));
        Open("y");
        Tick("other.txt");
        Open("x");
        Tick("2.txt");
        Tick("4.txt");
        QCOMPARE(window_->Queue().Count(), 3);
        window_->Ticking().CheckAll();
        QCOMPARE(window_->Queue().Count(), 6);
        window_->Ticking().CheckAll();
        QCOMPARE(window_->Queue().Count(), 6);
        window_->Ticking().UncheckAll();
        QCOMPARE(window_->Queue().Count(), 1);  // the tick in the other folder stays
        QVERIFY(AnyOperationEnabled(Generic));
        window_->Ticking().CheckAll();
        window_->Ticking().ActionUncheckEverywhere()->trigger();
        QCOMPARE(window_->Queue().Count(), 0);
        QCOMPARE(window_->CountText(), QStringLiteral("0 checked files"));
        QVERIFY(!IsTicked("1.txt"));
        QVERIFY(!AnyOperationEnabled(Generic));
    }

    // Each row gives whether Files with extension is chosen, the text typed as the old extension,
    // the target, and the sorted names expected. a.txt, b.txt and c.dat are ticked, so d.dat never
    // changes. With only txt, c.dat is ticked but outside the mask and keeps its name. A target
    // with a leading period gives the same names as one without.
    void changeFileExtensionsRenamesTheTickedFiles_data() {
        QTest::addColumn<bool>("onlyTxt");
        QTest::addColumn<QString>("oldExtension");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all files") << false << ""
                                   << "htm" << QStringList{"a.htm", "b.htm", "c.htm", "d.dat"};
        QTest::newRow("only txt, target with period")
            << true << "txt"
            << ".htm" << QStringList{"a.htm", "b.htm", "c.dat", "d.dat"};
        // The mask follows the radio button alone: an old extension typed under "All Files"
        // does not narrow the run.
        QTest::newRow("typed old extension, all files")
            << false << "txt"
            << "htm" << QStringList{"a.htm", "b.htm", "c.htm", "d.dat"};
    }
    void changeFileExtensionsRenamesTheTickedFiles() {
        QFETCH(bool, onlyTxt);
        QFETCH(QString, oldExtension);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        for (const char* n : {"a.txt", "b.txt", "c.dat", "d.dat"}) WriteFile(FilePath("x", n), n);
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.txt");
        Tick("b.txt");
        Tick("c.dat");
        auto* dialog = window_->Dialogs().Get<tavrik::TFormChangeFileExtensions>();
        dialog->show();
        QVERIFY(dialog->RadioAllFiles()->isChecked());
        QVERIFY(dialog->EditTarget()->text().isEmpty());
        dialog->EditTarget()->setText(target);
        if (onlyTxt) dialog->RadioFilesWithExtension()->setChecked(true);
        // Typed key by key into the old-extension box, as a user would; an empty string types
        // nothing.
        QTest::keyClicks(dialog->EditOldExtension(), oldExtension);
        QTest::mouseClick(dialog->ButtonOK(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(ListedNames(), expected);
        QVERIFY(IsTicked("a.htm"));
        // The ticks followed the renames: three files are still queued, under their new names.
        QCOMPARE(window_->Queue().Count(), 3);
        QVERIFY(window_->StatusText().endsWith("Done changing file extensions."));
        QVERIFY(prompt_.errors.isEmpty());
        // The renames are undoable, under the operation's caption (Undo has Ctrl+Z).
        QCOMPARE(window_->ActionUndo()->text(), QStringLiteral("Undo Change File Extensions"));
        QVERIFY(window_->ActionUndo()->isEnabled());
        // Undo renames every file back. The queue now holds the old names, b.txt included, and
        // nothing is left to undo.
        window_->ActionUndo()->trigger();
        QCOMPARE(ListedNames(), (QStringList{"a.txt", "b.txt", "c.dat", "d.dat"}));
        // The ticks follow the names back: the queue holds the files as they are now.
        QVERIFY(IsTicked("a.txt"));
        QVERIFY(IsTicked("c.dat"));
        QVERIFY(!IsTicked("d.dat"));
        QCOMPARE(window_->Queue().Count(), 3);
        QVERIFY(window_->Queue().Contains(FilePath("x", "b.txt")));
        QVERIFY(!window_->ActionUndo()->isEnabled());
        QVERIFY(prompt_.errors.isEmpty());
    }

    // Lowercasing asks first. After No the name is unchanged. After Yes the whole name, extension
    // included, is lowercased, and the tick moves with it.
    void caseActionsAskFirst() {
        WriteFile(FilePath("x", "Read Me.TXT"), "1");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("Read Me.TXT");
        QAction* lower = window_->OperationAction("lowercase-filenames");
        QVERIFY(lower && lower->isEnabled());
        prompt_.yesNoAnswers = {false};
        lower->trigger();
        QCOMPARE(prompt_.questions.value(0), QStringLiteral("Change filename case?"));
        QCOMPARE(ListedNames(), QStringList{"Read Me.TXT"});
        prompt_.yesNoAnswers = {true};
        lower->trigger();
        QCOMPARE(ListedNames(), QStringList{"read me.txt"});
        QVERIFY(IsTicked("read me.txt"));
    }

    // The default separator is "-" with Ignore more than one ticked. Band - Song becomes Song -
    // Band, with the spaces around the separator kept, while the name with two separators is left
    // as it was. Both files stay ticked after CheckAll.
    void swopDialogSwapsNameHalves() {
        WriteFile(FilePath("music", "Band - Song.mp3"), "1");
        WriteFile(FilePath("music", "Band - Song - Live.mp3"), "2");
        QVERIFY(window_->Modes().Request(Audio));
        Open("music");
        window_->Ticking().CheckAll();
        // The swop action is enabled once files are ticked in Audio mode; the dialog is then
        // driven directly rather than through the action.
        QAction* swop = window_->OperationAction("swop-filename-components");
        QVERIFY(swop && swop->isEnabled());
        auto* dialog = window_->Dialogs().Get<tavrik::TFormAudioSwopFileNameComponents>();
        dialog->show();
        QCOMPARE(dialog->EditSeparator()->text(), QStringLiteral("-"));
        QVERIFY(dialog->CheckIgnoreMoreThanOne()->isChecked());
        QTest::mouseClick(dialog->ButtonOK(), Qt::LeftButton);
        QCOMPARE(ListedNames(), (QStringList{"Band - Song - Live.mp3", "Song - Band.mp3"}));
        QVERIFY(IsTicked("Song - Band.mp3"));
        QVERIFY(IsTicked("Band - Song - Live.mp3"));
    }

    // Each case sets Options, runs a Text pass that inserts "!" before the last line end, and
    // checks the content and the modification time. The callback sees CR LF text in both cases:
    // "a\r\nb\r\n" becomes "a\r\nb!\r\n". That is written as is under CR LF, and turned back into
    // "a\nb!\n" under keep.
    void optionsKeepDatesAndLineEndsOfRewrittenPages() {
        // A table: the settings as chosen in Options -> what a rewritten LF page looks like.
        struct Case {
            bool keepDates;
            int lineEnds;  // 0 CR LF, 1 keep
            int jobs;      // 0 one per core
            const char* expected;
        };
        const Case cases[] = {{false, 0, 3, "a\r\nb!\r\n"}, {true, 1, 0, "a\nb!\n"}};
        QVERIFY(window_->Modes().Request(Generic));
        for (const Case& c : cases) {
            const std::string path = FilePath("x", "page.txt");
            WriteFile(path, "a\nb\n");
            // Sets the access and modification times to one fixed old value, so a rewrite that
            // keeps dates can be told from one that does not. A flags value of 0 follows symlinks.
            const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
            auto* options = window_->OptionsDialog();
            options->show();
            options->CheckKeepDates()->setChecked(c.keepDates);
            options->ComboLineEnds()->setCurrentIndex(c.lineEnds);
            options->SpinJobs()->setValue(c.jobs);
            options->Ok();
            // The jobs number chosen in the dialog is what the run options read back from the
            // settings.
            QCOMPARE(tavrik::RunOptionsFromSettings(nullptr).jobs, c.jobs);
            Open("x");
            Tick("page.txt");
            tavrik::Operation op;
            op.command = "mark";
            op.pass = tavrik::PassKind::Text;
            op.textCallback = [](const std::string& text, const std::string&) {
                std::string out = text;
                out.insert(out.size() - 2, "!");  // before the last CR LF
                return out;
            };
            // BuildBlock gets empty parameter text, since the callback reads none; the pass runs
            // over the ticked page.txt only.
            window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
            QCOMPARE(ReadFile(path), std::string(c.expected));
            struct stat st;
            QCOMPARE(::stat(path.c_str(), &st), 0);
            QCOMPARE(st.st_mtim.tv_sec == 1000000000, c.keepDates);
            // Clears the tick so that, in the next case, page.txt is alone in the queue after
            // Tick.
            window_->Ticking().UncheckEverywhere();
        }
        // A number of jobs edited by hand into the file counts only when it is one the dialog
        // offers.
        const std::pair<const char*, int> stored[] = {{"2", 2}, {"257", 0}, {"-1", 0}, {"2x", 0}};
        // 257, -1 and 2x all read as 0, one per core; an out-of-range value is not clamped to the
        // nearest one offered.
        for (const auto& [text, jobs] : stored) {
            tavrik::WriteSetting("OPTIONS", tavrik::kJobsKey, text);
            QCOMPARE(tavrik::RunOptionsFromSettings(nullptr).jobs, jobs);
        }
    }

    // Appending 2000 characters to the five-byte file changes its size column from "5 bytes" to
    // "1KB". Undo restores the text and the size column is read again. The caption returns to
    // plain Undo, and the file stays ticked.
    void undoBringsTheFilesBackAndRefreshes() {
        WriteFile(FilePath("x", "page.txt"), "short");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("page.txt");
        window_->FileList()->SelectRow(RowOf("page.txt"));
        tavrik::Operation op;
        op.command = "grow";
        op.pass = tavrik::PassKind::Text;
        op.description = "Grow Pages";
        op.progress = "Growing...";
        op.done = "Done growing.";
        op.textCallback = [](const std::string& text, const std::string&) {
            return text + std::string(2000, 'x');
        };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QCOMPARE(window_->FileList()->Model()->index(RowOf("page.txt"), 1).data().toString(),
                 QStringLiteral("1KB"));
        QCOMPARE(window_->ActionUndo()->text(), QStringLiteral("Undo Grow Pages"));
        QVERIFY(window_->ActionUndo()->isEnabled());
        QVERIFY(window_->StatusText().endsWith("Done growing."));
        // The run leaves the selection on page.txt.
        QCOMPARE(window_->FileList()->SelectedRow(), RowOf("page.txt"));

        window_->ActionUndo()->trigger();
        QCOMPARE(ReadFile(FilePath("x", "page.txt")), std::string("short"));
        QCOMPARE(window_->FileList()->Model()->index(RowOf("page.txt"), 1).data().toString(),
                 QStringLiteral("5 bytes"));
        QCOMPARE(window_->ActionUndo()->text(), QStringLiteral("Undo"));
        QVERIFY(!window_->ActionUndo()->isEnabled());
        QVERIFY(IsTicked("page.txt"));
    }

    // Work saved after a run: undo asks first, and on No restores nothing and keeps the level.
    void undoAsksBeforeOverwritingFilesChangedAfterTheRun() {
        WriteFile(FilePath("x", "a.txt"), "a");
        WriteFile(FilePath("x", "b.txt"), "b");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.txt");
        Tick("b.txt");
        tavrik::Operation op;
        op.command = "shout";
        op.pass = tavrik::PassKind::Text;
        op.description = "Shout";
        op.textCallback = [](const std::string& text, const std::string&) { return text + "!"; };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        // b.txt is overwritten after the run, so it no longer matches what the run left; a.txt
        // still does.
        WriteFile(FilePath("x", "b.txt"), "edited later");

        prompt_.yesNoAnswers = {false};
        window_->ActionUndo()->trigger();
        QCOMPARE(prompt_.questions.size(), 1);
        // Only the changed file is named and counted. After No, neither file is restored, a.txt
        // included, and undo stays available. a.txt still holds the run's output: the text "a\r\n"
        // with "!" and a line end appended.
        QCOMPARE(prompt_.questions[0],
                 QStringLiteral("1 file was changed after the run: restore them anyway?\n\n") +
                     QString::fromStdString(FilePath("x", "b.txt")) +
                     QStringLiteral(": changed since the run"));
        QCOMPARE(QString::fromStdString(ReadFile(FilePath("x", "a.txt"))),
                 QStringLiteral("a\r\n!\r\n"));
        QCOMPARE(ReadFile(FilePath("x", "b.txt")), std::string("edited later"));
        QVERIFY(window_->ActionUndo()->isEnabled());

        // Yes restores both files, the edited b.txt included, and uses up the undo level.
        prompt_.yesNoAnswers = {true};
        window_->ActionUndo()->trigger();
        QCOMPARE(ReadFile(FilePath("x", "a.txt")), std::string("a"));
        QCOMPARE(ReadFile(FilePath("x", "b.txt")), std::string("b"));
        QVERIFY(!window_->ActionUndo()->isEnabled());
    }

    // The callback throws for any file containing b. The one error is shown and no info box
    // appears. The files already rewritten can still be undone, so a.txt comes back as "a".
    void failingRunIsReportedAndListRefreshed() {
        WriteFile(FilePath("x", "a.txt"), "a");
        WriteFile(FilePath("x", "b.txt"), "b");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        window_->Ticking().CheckAll();
        tavrik::Operation op;
        op.pass = tavrik::PassKind::Text;
        op.description = "Break";
        op.textCallback = [](const std::string& text, const std::string&) -> std::string {
            if (text.find('b') != std::string::npos) throw tavrik::TavrikError("b is broken");
            return text + "!";
        };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY(prompt_.errors[0].contains("b is broken"));
        QVERIFY(prompt_.infos.isEmpty());
        QVERIFY(window_->ActionUndo()->isEnabled());
        window_->Runs().UndoLastRun();
        QCOMPARE(ReadFile(FilePath("x", "a.txt")), std::string("a"));
    }

    // During the pass the busy cursor is set and posted Space presses are eaten. b.txt is selected
    // but stays unticked, and the queue keeps its one file. Once the pass ends the cursor is
    // cleared and Space works again.
    void inputIsHeldOffWhileAPassRuns() {
        WriteFile(FilePath("x", "a.txt"), "a");
        WriteFile(FilePath("x", "b.txt"), "b");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.txt");
        window_->FileList()->SelectRow(RowOf("b.txt"));
        bool busyDuringRun = false;
        tavrik::Operation op;
        op.pass = tavrik::PassKind::Text;
        op.textCallback = [&](const std::string& text, const std::string&) {
            // overrideCursor is non-null only while a busy cursor is set; here it is read from
            // inside the pass.
            busyDuringRun = QApplication::overrideCursor() != nullptr;
            // A key press and an undo shortcut arriving mid-run: handled between files, and
            // dropped, so the queue stays as the run found it.
            QCoreApplication::postEvent(window_->FileList(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, {}));
            QCoreApplication::postEvent(window_->FileList(),
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, {}));
            return text;
        };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        // Delivers any posted events still pending, so the checks below see them dropped rather
        // than merely not yet handled.
        QCoreApplication::processEvents();
        QVERIFY(busyDuringRun);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!IsTicked("b.txt"));
        QCOMPARE(window_->Queue().Count(), 1);
        // Afterwards input is taken again.
        window_->FileList()->SelectRow(RowOf("b.txt"));
        QTest::keyClick(window_->FileList(), Qt::Key_Space);
        QVERIFY(IsTicked("b.txt"));
    }

    void cancelStopsAfterTheCurrentFileAndUndoRestoresIt() {
        // The Cancel button, and Escape, the one key taken while input is held off. A button is
        // clicked on the GUI thread only, so that run has one worker; an event may be posted
        // from any thread, so the Escape run has two, and still stops after the first file.
        for (const bool byEscape : {false, true}) {
            // One worker for the Cancel button run and two for the Escape run.
            tavrik::WriteSetting("OPTIONS", tavrik::kJobsKey, byEscape ? "2" : "1");
            for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteFile(FilePath("x", n), "old");
            QVERIFY(window_->Modes().Request(Generic));
            Open("x");
            window_->Ticking().CheckAll();
            QVERIFY(window_->CancelButton()->isHidden());
            bool shownDuringRun = false;
            std::atomic<int> calls{0};
            tavrik::Operation op;
            op.pass = tavrik::PassKind::Text;
            op.description = "Renew";
            // Only the call for a.txt cancels. calls is atomic because callbacks may run on more
            // than one worker. In both runs only a.txt is rewritten, b.txt and c.txt stay "old",
            // and the status reads cancelled after 1 of 3. Undo then puts a.txt back.
            op.textCallback = [&](const std::string&, const std::string& block) -> std::string {
                ++calls;
                // ParamValue(block, "_FILENAME") is the path of the file being processed; it is
                // how the callback learns which file it is on.
                if (!tavrik::ParamValue(block, "_FILENAME").ends_with("/a.txt")) return "new";
                if (byEscape) {
                    QCoreApplication::postEvent(
                        window_->FileList(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
                } else {
                    shownDuringRun = !window_->CancelButton()->isHidden();
                    window_->CancelButton()->click();
                }
                return "new";
            };
            window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
            QVERIFY(shownDuringRun || byEscape);
            QVERIFY(window_->CancelButton()->isHidden());
            // The call count is pinned only for the one-worker run; the two-worker run is judged
            // by the files alone.
            if (!byEscape) QCOMPARE(calls.load(), 1);
            QCOMPARE(window_->StatusText(), QStringLiteral("Cancelled after 1 of 3 files."));
            QCOMPARE(ReadFile(FilePath("x", "a.txt")), std::string("new\r\n"));
            for (const char* n : {"b.txt", "c.txt"}) {
                QCOMPARE(ReadFile(FilePath("x", n)), std::string("old"));
            }
            window_->Runs().UndoLastRun();
            for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
                QCOMPARE(ReadFile(FilePath("x", n)), std::string("old"));
            }
        }
        // Leaves the jobs setting at 0, one per core.
        tavrik::WriteSetting("OPTIONS", tavrik::kJobsKey, "0");
    }

    // A run that skips or fails files opens the run report: every file with its status and
    // reason, the same outcomes tavrik-batch --report writes.
    void skippedAndFailedFilesAreReported() {
        WriteFile(FilePath("x", "text.txt"), "plain");
        // The explicit length keeps the four NUL bytes in the string. Such a file is skipped with
        // the reason "contains NUL bytes" and left byte for byte as it was.
        WriteFile(FilePath("x", "wide.txt"), std::string("w\0i\0d\0e\0", 8));
        WriteFile(FilePath("x", "zz.txt"), "last");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        window_->Ticking().CheckAll();
        tavrik::Operation op;
        op.command = "append";
        op.pass = tavrik::PassKind::Text;
        op.textCallback = [](const std::string& text, const std::string&) { return text + "!"; };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QVERIFY(prompt_.infos.isEmpty());
        // The report window is found as a child of the main window. The QPointer lets the later
        // wait notice when that window is deleted.
        QPointer<tavrik::TFormRunReport> report = window_->findChild<tavrik::TFormRunReport*>();
        QVERIFY(report && report->isVisible());
        QCOMPARE(ReadFile(FilePath("x", "wide.txt")), std::string("w\0i\0d\0e\0", 8));
        const QString listed = report->ListText();
        QVERIFY(listed.contains(QString::fromStdString(FilePath("x", "wide.txt")) +
                                "\tskipped\tcontains NUL bytes\n"));
        QVERIFY(listed.contains(QString::fromStdString(FilePath("x", "text.txt")) + "\tchanged\n"));
        // The report the window built matches, in JSON, the one ReportOfRun builds from the
        // operation, the start time and the queue.
        QCOMPARE(tavrik::ReportJson(report->Report()),
                 tavrik::ReportJson(
                     tavrik::ReportOfRun(op, report->Report().started, window_->Queue())));

        // A run that stops at a failing file: that file failed, the rest were not reached.
        op.textCallback = [](const std::string& text, const std::string& block) {
            if (tavrik::ParamValue(block, "_FILENAME").find("text.txt") != std::string::npos)
                throw tavrik::TavrikError("text.txt: no room");
            return text;
        };
        // This pass throws for text.txt. Row 0 is marked failed with the thrown message, and row 2
        // is marked not reached.
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        // QTRY_VERIFY keeps processing events until the QPointer to the first report goes null,
        // that is until the old report has been deleted, before the new one is looked up.
        QTRY_VERIFY(!report);  // the earlier report is closed
        report = window_->findChild<tavrik::TFormRunReport*>();
        QVERIFY(report);
        QCOMPARE(report->List()->topLevelItemCount(), 3);
        QCOMPARE(report->List()->topLevelItem(0)->text(1), QStringLiteral("failed"));
        QCOMPARE(report->List()->topLevelItem(0)->text(2), QStringLiteral("text.txt: no room"));
        QCOMPARE(report->List()->topLevelItem(2)->text(2), QStringLiteral("not reached"));

        // A run where every file went well shows none.
        report->close();
        // With wide.txt gone, the list refreshed and every remaining file ticked afresh, a pass
        // where nothing is skipped or fails opens no report.
        QFile::remove(QString::fromStdString(FilePath("x", "wide.txt")));
        window_->Ticking().UncheckAll();
        window_->Refresh();
        window_->Ticking().CheckAll();
        op.textCallback = [](const std::string& text, const std::string&) { return text; };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QTRY_VERIFY(!window_->findChild<tavrik::TFormRunReport*>());
    }

    // Selecting the ticked file loads it into the Generic page: its name and its read-only box,
    // with the System box disabled. Apply renames the file and sets read-only together, and the
    // list and the caption show the new name.
    void genericEditorShowsAndAppliesChanges() {
        WriteFile(FilePath("x", "report.txt"), "r");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("report.txt");
        window_->FileList()->SelectRow(RowOf("report.txt"));
        auto* page = window_->GenericPage();
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral("Generic Editor - report.txt"));
        QCOMPARE(page->EditFileName()->text(), QStringLiteral("report.txt"));
        QVERIFY(!page->CheckReadOnly()->isChecked());
        QVERIFY(!page->CheckSystem()->isEnabled());

        page->EditFileName()->setText("Report.txt");
        page->CheckReadOnly()->setChecked(true);
        page->ButtonApply()->click();
        QCOMPARE(ListedNames(), QStringList{"Report.txt"});
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral(" Generic Editor - Report.txt"));
        QVERIFY(tavrik::ReadGenericAttributes(FilePath("x", "Report.txt")).readOnly);
        QVERIFY(page->CheckReadOnly()->isChecked());

        // The new name is undoable (the attributes stay as applied).
        QCOMPARE(window_->ActionUndo()->text(), QStringLiteral("Undo Rename"));
        window_->ActionUndo()->trigger();
        QCOMPARE(ListedNames(), QStringList{"report.txt"});
        QVERIFY(prompt_.errors.isEmpty());
    }

    // The first rename is refused because of the slash: the info explains why, and b.txt is still
    // there with its tick.
    void renameAndDeleteFromTheList() {
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteFile(FilePath("x", n), n);
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("b.txt");
        window_->FileList()->SelectRow(RowOf("b.txt"));
        prompt_.textAnswers = {"sub/name.txt"};
        window_->Files().RenameSelectedFile();
        QCOMPARE(prompt_.infos.value(0), QStringLiteral("The filename is invalid. Filenames may "
                                                        "not contain the character /."));
        QVERIFY(tavrik::test::Exists(FilePath("x", "b.txt")));

        // Every name Linux accepts, Windows' reserved characters included.
        window_->FileList()->SelectRow(RowOf("b.txt"));
        prompt_.textAnswers = {"re:named*?<|>.txt"};
        window_->Files().RenameSelectedFile();
        QVERIFY(IsTicked("re:named*?<|>.txt"));
        QCOMPARE(window_->Queue().Count(), 1);

        // F2 and Delete on the list do the menu's Rename and Delete; the delete question's
        // default is No, and the file goes to the trash.
        window_->FileList()->SelectRow(RowOf("re:named*?<|>.txt"));
        prompt_.textAnswers = {"renamed.txt"};
        QTest::keyClick(window_->FileList(), Qt::Key_F2);
        QVERIFY(IsTicked("renamed.txt"));
        window_->FileList()->SelectRow(RowOf("renamed.txt"));
        prompt_.yesNoAnswers = {true};
        QTest::keyClick(window_->FileList(), Qt::Key_Delete);
        QCOMPARE(prompt_.questions.last(),
                 QStringLiteral("Are you sure you want to delete renamed.txt?"));
        QCOMPARE(prompt_.choiceDefaults.back(), 1);
        QVERIFY(!tavrik::test::Exists(FilePath("x", "renamed.txt")));
        // The freedesktop trash location under the sandbox's data home. Deleting also drops the
        // file from the queue and the list, leaving two rows.
        QVERIFY(tavrik::test::Exists(sandbox_->home / "data/Trash/files/renamed.txt"));
        QCOMPARE(window_->Queue().Count(), 0);
        QCOMPARE(window_->CountText(), QStringLiteral("0 checked files"));
        QCOMPARE(window_->FileList()->Model()->rowCount(), 2);
        QVERIFY(window_->FileList()->SelectedRow() >= 0);  // a neighbour is selected
    }

    // Names as a case-blind file system lists them; a header click sorts by its column and a
    // second click reverses; the selection stays on its file.
    void listIsSortedAndHeaderClicksSort() {
        WriteFile(FilePath("x", "b.txt"), "12345");
        WriteFile(FilePath("x", "A.txt"), "1");
        WriteFile(FilePath("x", "c.txt"), "123");
        WriteFile(FilePath("x", "a2.txt"), "12");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        auto names = [&] {
            QStringList out;
            auto* model = window_->FileList()->Model();
            for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
            return out;
        };
        // Sorted by name without regard to case: A.txt sorts with a2.txt, before b.txt.
        QCOMPARE(names(), (QStringList{"A.txt", "a2.txt", "b.txt", "c.txt"}));
        window_->FileList()->SelectRow(RowOf("b.txt"));
        auto* header = window_->FileList()->header();
        // Shown so the header has real section geometry for the clicks; each click lands 5 pixels
        // inside its section.
        window_->show();
        auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
        };
        // Column 1 is size: A 1, a2 2, c 3 and b 5 bytes. The first click sorts ascending and the
        // second descending, with b.txt still the selected file.
        click(1);
        QCOMPARE(names(), (QStringList{"A.txt", "a2.txt", "c.txt", "b.txt"}));
        click(1);
        QCOMPARE(names(), (QStringList{"b.txt", "c.txt", "a2.txt", "A.txt"}));
        QCOMPARE(window_->FileList()->FileName(), QString::fromStdString(FilePath("x", "b.txt")));
        // A new listing keeps the chosen order.
        window_->Refresh();
        QCOMPARE(names(), (QStringList{"b.txt", "c.txt", "a2.txt", "A.txt"}));
    }

    // A run that moves the selected file in a list sorted by size keeps it selected.
    void selectionFollowsItsFileAfterARun() {
        WriteFile(FilePath("x", "a.txt"), "1");
        WriteFile(FilePath("x", "b.txt"), "123");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        // Sorted by size, a.txt (1 byte) is row 0, ahead of b.txt (3 bytes). The pass makes a.txt
        // larger than b.txt, moving it to row 1, and the selection moves with it.
        window_->FileList()->Model()->sort(1, Qt::AscendingOrder);
        Tick("a.txt");
        window_->FileList()->SelectRow(RowOf("a.txt"));
        QCOMPARE(RowOf("a.txt"), 0);
        tavrik::Operation op;
        op.pass = tavrik::PassKind::Text;
        op.textCallback = [](const std::string& text, const std::string&) {
            return text + "12345";
        };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QCOMPARE(RowOf("a.txt"), 1);
        QCOMPARE(window_->FileList()->FileName(), QString::fromStdString(FilePath("x", "a.txt")));
    }

    // Several rows can be selected; Space ticks them all, or unticks them all when the shown
    // one is ticked.
    void spaceTicksEverySelectedRow() {
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteFile(FilePath("x", n), n);
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        auto* list = window_->FileList();
        // With all three rows selected, Space ticks all three. b.txt is then unticked and a.txt
        // made current without changing the selection. Because a.txt is ticked, Space unticks
        // every selected row, leaving 0.
        list->selectAll();
        QCOMPARE(int(list->SelectedRows().size()), 3);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(window_->Queue().Count(), 3);
        Tick("b.txt", false);
        list->selectionModel()->setCurrentIndex(list->Model()->index(RowOf("a.txt"), 0),
                                                QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(window_->Queue().Count(), 0);
    }

    // The question comes while the old tab still shows; No leaves the tab where it was.
    void modeQuestionComesBeforeTheTabChanges() {
        WriteFile(FilePath("x", "a.txt"), "a");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.txt");
        window_->show();
        int tabWhenAsked = -1;
        // onQuestion runs when the question is shown and records which tab was current at that
        // moment.
        prompt_.onQuestion = [&] { tabWhenAsked = window_->ModeTabs()->currentIndex(); };
        prompt_.yesNoAnswers = {false};
        QTabBar* bar = window_->ModeTabs()->tabBar();
        // A real click on the Audio tab. After No, the tab never left Generic and the tick stays.
        // After Yes, the question is asked again, still from Generic, and the mode becomes Audio.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(Audio)).center());
        QCOMPARE(tabWhenAsked, int(Generic));
        QCOMPARE(window_->ModeTabs()->currentIndex(), int(Generic));
        QCOMPARE(window_->Queue().Count(), 1);
        prompt_.yesNoAnswers = {true};
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(Audio)).center());
        QCOMPARE(tabWhenAsked, int(Generic));
        QCOMPARE(window_->Modes().Current(), Audio);
        QCOMPARE(prompt_.questions.size(), 2);
    }

    // A caption's doubled ampersand stands for one in the status bar too.
    void statusTextsShowOneAmpersand() {
        WriteFile(FilePath("x", "a.txt"), "a");
        QVERIFY(window_->Modes().Request(Generic));
        Open("x");
        Tick("a.txt");
        tavrik::Operation op;
        op.pass = tavrik::PassKind::Text;
        op.done = "Find && Replace Complete.";
        op.textCallback = [](const std::string& text, const std::string&) { return text; };
        window_->Runs().RunPass(op, tavrik::BuildBlock(op, ""));
        QVERIFY2(window_->StatusText().endsWith("Find & Replace Complete."),
                 qPrintable(window_->StatusText()));
    }

    void optionsDialogWritesItsFiles() {
        auto* options = window_->OptionsDialog();
        options->show();
        QCOMPARE(options->EditUndoLevels()->text(), QStringLiteral("5"));
        // HTML tags are stored lowercase and compared without regard to case. TABLE and then Table
        // leave one entry, table, and the refused duplicate's text is left selected in the edit
        // box.
        options->EditHtmlTag()->setText("TABLE");
        options->ButtonAddHtmlTag()->click();
        options->EditHtmlTag()->setText("Table");
        options->ButtonAddHtmlTag()->click();
        QCOMPARE(options->ListHtmlTags()->count(), 1);
        QCOMPARE(options->ListHtmlTags()->item(0)->text(), QStringLiteral("table"));
        QCOMPARE(options->EditHtmlTag()->selectedText(), QStringLiteral("Table"));
        options->EditEntity()->setText("&amp;");
        options->EditSymbol()->setText("&");
        options->ButtonAddChar()->click();
        options->EditDocType()->setText("<!DOCTYPE Html>");
        options->ButtonAddDocType()->click();
        options->EditBrowser1()->setText("/usr/bin/firefox");

        // Not a whole number of 0 or more: refused, nothing written, the dialog stays open.
        for (const char* bad : {"abc", "-1", "2.5", ""}) {
            options->EditUndoLevels()->setText(bad);
            options->ButtonOK()->click();
            QVERIFY2(options->isVisible(), bad);
        }
        // One error for each refused value, and none of the dialog's files written yet.
        QCOMPARE(prompt_.errors.size(), 4);
        QVERIFY(!tavrik::test::Exists(sandbox_->program.Path() + "/HTML.txt"));

        // More than the up-down control's 100 is a number all the same, stored as typed.
        options->EditUndoLevels()->setText("0250");
        options->ButtonOK()->click();
        QVERIFY(!options->isVisible());
        // 0250 is read as 250 undo levels but stored as typed. Each list is written with CR LF
        // line ends, a character as entity=symbol, and an empty meta list as an empty file.
        QCOMPARE(window_->Undo().Levels(), 250);
        QCOMPARE(Setting("OPTIONS", "UNDO"), std::string("0250"));
        QCOMPARE(Setting("OPTIONS", "BROWSER1"), std::string("/usr/bin/firefox"));
        QCOMPARE(ReadFile(sandbox_->program.Path() + "/HTML.txt"), std::string("table\r\n"));
        QCOMPARE(ReadFile(sandbox_->program.Path() + "/CHARS.txt"), std::string("&amp;=&\r\n"));
        QCOMPARE(ReadFile(sandbox_->program.Path() + "/DOCTYPE.txt"),
                 std::string("<!DOCTYPE Html>\r\n"));
        QCOMPARE(ReadFile(sandbox_->program.Path() + "/META.txt"), std::string());
    }

    // 12 megapixels become 12,000,000 pixels and 64M a budget of 64 << 20 bytes. Both are stored
    // as typed and shown again when the dialog reopens. A memory limit that is not a size is
    // refused and nothing is applied. 0 and an empty box return to the defaults.
    void optionsPictureLimitsAreStoredAndApplied() {
        auto* options = window_->OptionsDialog();
        options->show();
        QCOMPARE(options->SpinMaxMegapixels()->value(), 0);  // the default
        QVERIFY(options->EditMemoryLimit()->text().isEmpty());
        // Not a size: refused with the dialog left open, nothing applied.
        options->SpinMaxMegapixels()->setValue(12);
        options->EditMemoryLimit()->setText("lots");
        options->ButtonOK()->click();
        QVERIFY(options->isVisible());
        QCOMPARE(prompt_.errors.size(), 1);
        QCOMPARE(tavrik::CurrentPictureLimits().maxPixels,
                 tavrik::DefaultPictureLimits().maxPixels);

        options->EditMemoryLimit()->setText("64M");
        options->ButtonOK()->click();
        QVERIFY(!options->isVisible());
        QCOMPARE(tavrik::CurrentPictureLimits().maxPixels, uint64_t{12'000'000});
        QCOMPARE(tavrik::CurrentPictureLimits().memoryBudget, uint64_t{64} << 20);
        QCOMPARE(Setting("OPTIONS", tavrik::kMaxMegapixelsKey), std::string("12"));
        QCOMPARE(Setting("OPTIONS", tavrik::kMemoryLimitKey), std::string("64M"));
        options->show();
        QCOMPARE(options->SpinMaxMegapixels()->value(), 12);
        QCOMPARE(options->EditMemoryLimit()->text(), QStringLiteral("64M"));

        // Back to the defaults.
        options->SpinMaxMegapixels()->setValue(0);
        options->EditMemoryLimit()->clear();
        options->ButtonOK()->click();
        QCOMPARE(tavrik::CurrentPictureLimits().maxPixels,
                 tavrik::DefaultPictureLimits().maxPixels);
        QCOMPARE(tavrik::CurrentPictureLimits().memoryBudget,
                 tavrik::DefaultPictureLimits().memoryBudget);
    }

    // Removing row 1 selects row 0, and removing the last entry greys Remove. Cancel writes
    // nothing: META.txt keeps its two entries, and reopening loads them again.
    void optionsCancelWritesNothingAndRemoveSelectsNeighbour() {
        WriteFile(sandbox_->program.Path() + "/META.txt", "author\r\nkeywords\r\n");
        auto* options = window_->OptionsDialog();
        options->show();
        QCOMPARE(options->ListMetaTags()->count(), 2);
        QVERIFY(options->ButtonRemoveMetaTag()->isEnabled());
        options->ListMetaTags()->setCurrentRow(1);
        options->ButtonRemoveMetaTag()->click();
        QCOMPARE(options->ListMetaTags()->currentRow(), 0);
        options->ButtonRemoveMetaTag()->click();
        QCOMPARE(options->ListMetaTags()->count(), 0);
        QVERIFY(!options->ButtonRemoveMetaTag()->isEnabled());
        // The DOCTYPE page's Remove starts enabled on an empty list, but goes grey like the
        // others once its last entry is removed.
        QCOMPARE(options->ListDocTypes()->count(), 0);
        QVERIFY(options->ButtonRemoveDocType()->isEnabled());
        options->EditDocType()->setText("<!DOCTYPE html>");
        options->ButtonAddDocType()->click();
        options->ButtonRemoveDocType()->click();
        QCOMPARE(options->ListDocTypes()->count(), 0);
        QVERIFY(!options->ButtonRemoveDocType()->isEnabled());
        options->ButtonCancel()->click();
        QCOMPARE(ReadFile(sandbox_->program.Path() + "/META.txt"),
                 std::string("author\r\nkeywords\r\n"));
        options->show();
        QCOMPARE(options->ListMetaTags()->count(), 2);
        options->ButtonCancel()->click();
    }

    // Help fills the template's placeholder, written in either case, with the topic's file name.
    // It writes runhelp.html and opens it as a local file URL through the opener set here. With
    // the template removed, ShowHelp reports one error and the opener count stays at 2.
    void helpWritesRunhelpAndOpensIt() {
        const std::string help = sandbox_->program.Path() + "/help/en";
        WriteFile(help + "/template.html",
                  "<a href=\"__TOPIC__\">x</a> <iframe src=\"__topic__\">");
        QList<QUrl> opened;
        window_->SetUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        window_->OptionsDialog()->show();
        window_->OptionsDialog()->ButtonHelp()->click();
        window_->OptionsDialog()->ButtonCancel()->click();
        QCOMPARE(ReadFile(help + "/runhelp.html"),
                 std::string("<a href=\"customisingtavrik.html\">x</a> "
                             "<iframe src=\"customisingtavrik.html\">"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].toLocalFile(), QString::fromStdString(help + "/runhelp.html"));

        window_->ActionContents()->trigger();
        // Contents rewrites runhelp.html for the contents topic and opens it as well.
        QVERIFY(ReadFile(help + "/runhelp.html").find("contents.html") != std::string::npos);

        // Without a template the error is shown and nothing is opened.
        QFile::remove(QString::fromStdString(help + "/template.html"));
        window_->Opener().ShowHelp("removetag");
        QCOMPARE(opened.size(), 2);
        QCOMPARE(prompt_.errors.size(), 1);
    }

    // Each row pairs a dialog with the help topic its Help button opens; "main" stands for the
    // main window's Contents action.
    void everyHelpButtonOpensItsTopic_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("topic");
        QTest::newRow("change file extensions") << "extensions"
                                                << "changefileextensions";
        QTest::newRow("swop filename components") << "swop"
                                                  << "swopfilenamecomponents";
        QTest::newRow("options") << "options"
                                 << "customisingtavrik";
        QTest::newRow("main window") << "main"
                                     << "contents";
    }
    void everyHelpButtonOpensItsTopic() {
        QFETCH(QString, dialog);
        QFETCH(QString, topic);
        const std::string help = sandbox_->program.Path() + "/help/en";
        // The template is the placeholder alone, so runhelp.html holds exactly the topic's file
        // name.
        WriteFile(help + "/template.html", "__TOPIC__");
        window_->SetUrlOpener([](const QUrl&) { return true; });
        if (dialog == "extensions") {
            window_->Dialogs().Get<tavrik::TFormChangeFileExtensions>()->ButtonHelp()->click();
        } else if (dialog == "swop") {
            window_->Dialogs()
                .Get<tavrik::TFormAudioSwopFileNameComponents>()
                ->ButtonHelp()
                ->click();
        } else if (dialog == "options") {
            window_->OptionsDialog()->ButtonHelp()->click();
        } else {
            window_->ActionContents()->trigger();
        }
        QCOMPARE(QString::fromStdString(ReadFile(help + "/runhelp.html")), topic + ".html");
    }

    // Reads the help files kept in the source tree. Every topic must have a page larger than 500
    // bytes, and the template must hold the placeholder that Help fills.
    void deliveredHelpCoversEveryTopic() {
        const QString folder = QStringLiteral(TAVRIK_SOURCE_DIR) + "/data/help/en/";
        const QStringList topics = {"contents",
                                    "removetag",
                                    "removecomments",
                                    "editbodytag",
                                    "addchangemeta",
                                    "addstylesheetlink",
                                    "addchangedoctype",
                                    "adddircode",
                                    "removedircode",
                                    "replacedircode",
                                    "findreplace",
                                    "conditionalreplace",
                                    "addimagesizes",
                                    "ascii2html",
                                    "html2ascii",
                                    "decreasereferencelevel",
                                    "convertimageformat",
                                    "softshadow",
                                    "imageclip",
                                    "resizeimage",
                                    "creatingslideshows",
                                    "editid3tags",
                                    "editoggcomments",
                                    "changefileextensions",
                                    "swopfilenamecomponents",
                                    "customisingtavrik"};
        for (const QString& topic : topics) {
            QVERIFY2(QFileInfo(folder + topic + ".html").size() > 500, qPrintable(topic));
        }
        QVERIFY(QString::fromStdString(ReadFile((folder + "template.html").toStdString()))
                    .contains("__TOPIC__"));
    }

    // A configured browser is started with the page; without one the desktop's default opens
    // it, and when nothing can, a message box says so (pointing to a place that exists).
    void browserActionsOpenTheWebPage() {
        // started and opened record the calls instead of launching anything; openerWorks lets the
        // desktop opener report failure.
        QStringList started;
        QList<QUrl> opened;
        bool openerWorks = true;
        window_->Opener().SetProgramStarter([&](const QString& program, const QStringList& args) {
            started << program + ' ' + args.join(' ');
            return true;
        });
        window_->SetUrlOpener([&](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        const QString page = QString::fromStdString(FilePath("site", "index.html"));
        WriteFile(page.toStdString(), "<p>\r\n");
        QVERIFY(window_->Modes().Request(Websites));
        Open("site");
        window_->FileList()->SelectRow(RowOf("index.html"));

        // With nothing configured, Browser 1 goes to the desktop opener with the page's file URL.
        // When that fails, one error points to Options, without a Tools| menu path. A configured
        // BROWSER2 is started with the page path as its argument.
        window_->ActionViewInBrowser1()->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(page)});
        QVERIFY(started.isEmpty());
        openerWorks = false;
        window_->ActionViewInBrowser1()->trigger();
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY(prompt_.errors[0].contains("Options"));
        QVERIFY(!prompt_.errors[0].contains("Tools|"));

        tavrik::WriteSetting("OPTIONS", "BROWSER2", "/opt/browser");
        window_->ActionViewInBrowser2()->trigger();
        QCOMPARE(started, QStringList{"/opt/browser " + page});
    }

    // Selecting a page opens it in the web editor, and typing marks the caption modified. Ticking
    // the same file neither asks nor drops the edit. A round trip through Generic leaves the open
    // page and its caption in place.
    void websitesPageFollowsTheSelectionAndKeepsItsCaption() {
        WriteFile(FilePath("site", "index.html"), "<html><body>Hi</body></html>\r\n");
        WriteFile(FilePath("site", "other.html"), "<p>\r\n");
        QVERIFY(window_->Modes().Request(Websites));
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral(" Web Editor"));
        Open("site");
        window_->FileList()->SelectRow(RowOf("index.html"));
        QCOMPARE(window_->Websites()->CurrentFile(),
                 QString::fromStdString(FilePath("site", "index.html")));
        QVERIFY(window_->EditorCaptionText().contains("Web Editor - index.html"));
        // Edits are not dropped, nor is saving offered, when the open page is only ticked.
        auto* editor = window_->Websites()->EditorPage()->findChild<QsciScintilla*>();
        QVERIFY(editor);
        editor->insert("edited ");
        QVERIFY(window_->EditorCaptionText().contains("(modified)"));
        Tick("index.html");
        QVERIFY(prompt_.questions.isEmpty());
        QVERIFY(editor->text().startsWith("edited "));
        // Other modes leave the page and its file alone; coming back shows its caption again.
        QVERIFY(window_->Modes().Request(Generic));
        QCOMPARE(window_->EditorCaptionText(), QStringLiteral(" Generic Editor"));
        QVERIFY(window_->Modes().Request(Websites));
        QVERIFY(window_->EditorCaptionText().contains("Web Editor - index.html"));
        QCOMPARE(window_->Websites()->CurrentFile(),
                 QString::fromStdString(FilePath("site", "index.html")));
    }

    // Unsaved web edits are offered for saving before a run rewrites the pages, never after:
    // saving the old text afterwards would write over the run's result.
    void webEditsAreSettledBeforeARunNotAfter_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("dropped") << false;
    }
    // The edit goes in at the start of the page. On Yes it is saved before remove-tag runs, so the
    // file ends as new<p>bold</p>. On No it is dropped, and only the original's tags are removed.
    // Either way there is one question, and the editor then shows the file unmodified.
    void webEditsAreSettledBeforeARunNotAfter() {
        QFETCH(bool, save);
        const std::string page = FilePath("site", "index.html");
        WriteFile(page, "<p><b>bold</b></p>\r\n");
        QVERIFY(window_->Modes().Request(Websites));
        Open("site");
        Tick("index.html");
        window_->FileList()->SelectRow(RowOf("index.html"));
        auto* editor = window_->Websites()->EditorPage()->findChild<QsciScintilla*>();
        QVERIFY(editor);
        editor->insert("<b>new</b>");
        prompt_.yesNoAnswers = {save};
        const tavrik::Operation* removeTag = tavrik::Operations().Find("remove-tag");
        QVERIFY(removeTag);
        // The remove-tag row is taken from the operation table and run with TAG=b as its parameter
        // text.
        window_->Runs().RunPass(*removeTag, tavrik::BuildBlock(*removeTag, "TAG=b\r\n"));
        QCOMPARE(prompt_.questions.size(), 1);  // asked once, before the run
        // The edit went in at the start of the page; the run then removed every <b> tag.
        QCOMPARE(QString::fromStdString(ReadFile(page)),
                 QString(save ? "new<p>bold</p>\r\n" : "<p>bold</p>\r\n"));
        // The editor shows the processed file, unmodified.
        QCOMPARE(editor->text(), QString::fromStdString(ReadFile(page)));
        QVERIFY(!window_->EditorCaptionText().contains("(modified)"));
    }

    // For each of Images, Audio and Generic, the toolbar's action names equal the table's
    // commands, in the same order.
    void toolbarsFollowTheOperationTable() {
        // Every Images, Audio and Generic row has its button, in table order.
        for (FileMode mode : {Images, Audio, Generic}) {
            QStringList expected, actual;
            for (const auto* row : tavrik::Operations().RowsOfMode(mode)) {
                expected << QString::fromStdString(row->command);
            }
            for (QAction* a : window_->ModeActions(mode)) actual << a->objectName();
            QCOMPARE(actual, expected);
        }
        // With a file ticked every Images button can run, and its hint is the plain one.
        WriteFile(FilePath("x", "a.png"), "p");
        Open("x");
        Tick("a.png");
        for (QAction* a : window_->ModeActions(Images)) {
            if (!a) continue;  // separator
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
            QVERIFY2(!a->toolTip().contains("not yet available"), qPrintable(a->toolTip()));
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
