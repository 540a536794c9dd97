// Switching the file mode: with files ticked the question comes first, and No leaves mode and
// tab as they were, whether the switch was asked for, clicked or reached by the keyboard.
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "FakePrompt.h"
#include "engine/Queue.h"
#include "shell/ModeSwitcher.h"

using tavrik::FileMode;
using tavrik::ModeAtTab;
using tavrik::ModeSwitcher;
using tavrik::TabOf;

class ModeSwitcherTest : public QObject {
    Q_OBJECT

private slots:
    // Builds nine rows, each of the three ways of switching from Images to Audio crossed with
    // nothing ticked, ticked and answered Yes, and ticked and answered No.
    void switchAsksOnlyWhenFilesAreTicked_data() {
        QTest::addColumn<QString>("how");  // "request", "click" or "keyboard" (Ctrl+Tab)
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("tabWhenAsked");
        QTest::addColumn<bool>("switched");
        const int images = TabOf(FileMode::Images), audio = TabOf(FileMode::Audio);
        for (const char* how : {"request", "click", "keyboard"}) {
            // The question comes while the old tab shows, except for a tab reached by the
            // keyboard, which has changed already.
            const int tabWhenAsked = QByteArray(how) == "keyboard" ? audio : images;
            // With nothing ticked there is no question, so the expected tab stays at the -1 that
            // tabAsked starts from, and the switch goes through.
            QTest::addRow("%s, nothing ticked", how)
                << how << false << false << false << -1 << true;
            QTest::addRow("%s, ticked, yes", how)
                << how << true << true << true << tabWhenAsked << true;
            QTest::addRow("%s, ticked, no", how)
                << how << true << false << true << tabWhenAsked << false;
        }
    }
    void switchAsksOnlyWhenFilesAreTicked() {
        QFETCH(QString, how);
        QFETCH(bool, ticked);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, tabWhenAsked);
        QFETCH(bool, switched);
        QWidget window;
        auto* tabs = new QTabWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tabs);
        for (int i = 0; i < tavrik::kModeCount; ++i) {
            tabs->addTab(new QWidget(tabs), QString::fromLatin1(ModeAtTab(i).caption));
        }
        tavrik::TQueue queue;
        // Queueing one file is how this test gets the ticked state; without it the queue is empty.
        if (ticked) queue.Add("/files/a.png");
        tavrik::test::FakePrompt prompt;
        prompt.yesNoAnswers = {answer};
        int tabAsked = -1;
        // Records which tab is showing at the moment the question is put, so the check below can
        // tell whether the tab had already moved.
        prompt.onQuestion = [&] { tabAsked = tabs->currentIndex(); };
        ModeSwitcher modes(tabs, queue, &prompt, &window);
        modes.Start(FileMode::Images);
        std::vector<FileMode> switchedTo;
        // Connecting only after Start keeps any signal sent for the starting mode out of
        // switchedTo.
        connect(&modes, &ModeSwitcher::switched,
                [&](FileMode mode) { switchedTo.push_back(mode); });
        window.show();
        // The click needs the tab bar laid out on screen, because tabRect gives the spot to click.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (how == "request") {
            // Request's return value is checked to be the same as whether the switch was expected
            // to happen.
            QCOMPARE(modes.Request(FileMode::Audio), switched);
        } else if (how == "click") {
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->tabRect(TabOf(FileMode::Audio)).center());
        } else {
            // Ctrl+Tab moves the tab widget to the next tab; the rows expect that tab to be
            // Audio's.
            QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
        }
        QCOMPARE(prompt.questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(
                prompt.questions[0].startsWith("Changing the file type will uncheck all files."));
            QCOMPARE(tabAsked, tabWhenAsked);
        }
        // For the row "click, ticked, no", switched is false, so the mode and tab must still be
        // Images and no signal may have been sent.
        const FileMode now = switched ? FileMode::Audio : FileMode::Images;
        QCOMPARE(modes.Current(), now);
        QCOMPARE(tabs->currentIndex(), TabOf(now));
        // A switch that happens must send exactly one signal, and it must carry Audio.
        QCOMPARE(switchedTo, switched ? std::vector{FileMode::Audio} : std::vector<FileMode>());
    }

    // Asking for the mode already shown asks nothing and changes nothing; the letter stored in
    // the settings is the mode's.
    void theCurrentModeNeedsNoSwitch() {
        QTabWidget tabs;
        for (int i = 0; i < tavrik::kModeCount; ++i) tabs.addTab(new QWidget(&tabs), QString());
        tavrik::TQueue queue;
        queue.Add("/files/a.htm");
        tavrik::test::FakePrompt prompt;
        // No window is shown here, since no input events are sent.
        ModeSwitcher modes(&tabs, queue, &prompt, &tabs);
        modes.Start(FileMode::Websites);
        QCOMPARE(tabs.currentIndex(), TabOf(FileMode::Websites));
        int switches = 0;
        connect(&modes, &ModeSwitcher::switched, [&] { ++switches; });
        // Asking for the mode already showing returns true, and a queued file does not lead to a
        // question.
        QVERIFY(modes.Request(FileMode::Websites));
        QVERIFY(prompt.questions.isEmpty());
        QCOMPARE(switches, 0);
        QCOMPARE(modes.Letter(), 'W');
    }
};

QTEST_MAIN(ModeSwitcherTest)
#include "ModeSwitcherTest.moc"
