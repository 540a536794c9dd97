// Websites mode: dialogs produce the block and the file change they should; the web editor page
// keeps its caption, saves and loads, finds and inserts image tags.
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "editors/web/EditorPrinting.h"
#include "editors/web/HtmlCodeEditor.h"
#include "editors/web/ImageTag.h"
#include "editors/web/TFormFind.h"
#include "editors/web/TFormInsertImage.h"
#include "editors/web/TWebEditorPage.h"
#include "engine/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "html/BodyTagText.h"
#include "html/TColourButton.h"
#include "html/TFormAddImageSizes.h"
#include "html/TFormBodyTag.h"
#include "html/TFormFindReplace.h"
#include "html/TFormMetaTags.h"
#include "html/TFormRemoveTag.h"
#include "html/WebsitesActions.h"
#include "html/WebsitesMode.h"
#include "platform/ProgramFolder.h"
#include "shell/GuiContext.h"

using namespace tavrik;

namespace {

// Answers questions as told and remembers every box shown.
class FakePrompt : public IPrompt {
public:
    // Returned by every AskYesNo; tests set it before the action that asks.
    bool answer = true;
    // Question texts, in the order they were asked.
    QStringList questions;
    // Texts passed to ShowError, in order; tests compare them or only count them.
    QStringList errors;
    // Texts passed to ShowInfo, such as the find dialog's not-found notice.
    QStringList infos;

    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    void ShowInfo(QWidget*, const QString& text) override { infos << text; }
    // Always declines and leaves the text argument untouched, so no case here can get past a text
    // question.
    bool AskText(QWidget*, const QString&, const QString&, QString&) override { return false; }
};

// A file that cannot be opened yields the text "<missing>", so a comparison fails with a readable
// value instead of an empty one.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Truncate replaces any earlier content. A failing QVERIFY returns only from this helper: it marks
// the test failed while the caller carries on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A temporary site, a queue over its pages, and a context whose runs go straight to the core
// and are remembered.
struct Bench {
    // The temporary folder is removed when the Bench goes. It is also the program folder, so
    // HTML.txt and META.txt written here feed the dialogs' combos.
    QTemporaryDir dir;
    // The pages in this queue are the ones each run works on.
    TQueue queue;
    FakePrompt prompt;
    // Every block handed to runOperation, in order, kept even if the run then throws.
    std::vector<std::string> blocks;
    // The command of each run, at the same index as its block.
    std::vector<std::string> commands;
    // Wired by the constructor to this queue, this prompt and the recording runner.
    GuiContext context;
    // Parent for every dialog and action; it is never shown.
    QWidget window;

    // SetProgramFolder has to run here, before any dialog is built, so that dialogs read their
    // data files from the temporary folder. dir is declared first and so already exists.
    Bench() {
        SetProgramFolder(dir.path().toStdString());
        context.queue = &queue;
        context.prompt = &prompt;
        // The lambda holds this, so a Bench must stay where it was built while the context can
        // still run. The block is stored before RunOperation so it is recorded even when the run
        // throws.
        context.runOperation = [this](const Operation& op, const std::string& block) {
            commands.push_back(op.command);
            blocks.push_back(block);
            RunOperation(op, queue, block);
        };
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Writes a page and ticks it.
    QString AddPage(const QString& name, const QByteArray& bytes) {
        WriteAll(Path(name), bytes);
        // The full path is queued, the same one ReadAll later opens.
        queue.Add(Path(name).toStdString());
        return Path(name);
    }
};

// Shows a dialog the way the action does (so it resets) without blocking.
void ShowDialog(QDialog* dialog) {
    // show() returns at once, unlike exec(). processEvents delivers the pending events, so
    // whatever the dialog does on showing has happened before the test goes on.
    dialog->show();
    QCoreApplication::processEvents();
}

}  // namespace

// Each private slot is a Qt Test case; qExec in main runs them in declaration order, each with a
// fresh Bench and so a fresh folder, queue and prompt.
class WebsitesDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void removeTagRunsOverTheQueue();
    void removeTagDialogResetsOnEveryShow();
    void findReplaceModes_data();
    void findReplaceModes();
    void findReplaceModeButtonsAreExclusiveButMayAllBeUp();
    void findReplaceListRoundTrip();
    void findReplaceBrokenListLeavesBoxes();
    void metaTagsRunsOncePerRow();
    void metaTagsRemoveAndEmptyList();
    void addImageSizesWithoutHeightKeepsHeights();
    void bodyTagFieldsAndTagStayInStep();
    void questionActionsAskFirst();
    void everyToolbarActionHasARow();
};

// HTML.txt, written into the program folder, fills the tag combo with "b" first. OK builds one
// block and runs it over both queued pages.
void WebsitesDialogsTest::removeTagRunsOverTheQueue() {
    Bench b;
    WriteAll(b.Path("HTML.txt"), "b\r\nfont\r\n");
    const QString a = b.AddPage("a.htm", "<B>bold</b> <b class=\"x\">t</b><br>\r\n");
    const QString c = b.AddPage("c.htm", "<p><b>x</b></p>\r\n");
    TFormRemoveTag form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.ComboTag()->count(), 2);
    QCOMPARE(form.ComboTag()->currentText(), QString("b"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QCOMPARE(b.blocks.size(), size_t(1));
    QCOMPARE(QString::fromStdString(b.blocks[0]),
             QString("_DESCRIPTION=Remove Tag\r\n_PROGRESS=Removing tag...\r\n"
                     "_DONE=Done removing tag.\r\nTAG=b\r\n"));
    // "<B>" and "</b>" both go, and the tag with a class goes too, while "<br>" stays: the name
    // must match whole, case aside.
    QCOMPARE(ReadAll(a), QByteArray("bold t<br>\r\n"));
    QCOMPARE(ReadAll(c), QByteArray("<p>x</p>\r\n"));
}

// Cancel builds nothing, and the next show restores "font", the first line of HTML.txt.
void WebsitesDialogsTest::removeTagDialogResetsOnEveryShow() {
    Bench b;
    WriteAll(b.Path("HTML.txt"), "font\r\nb\r\n");
    TFormRemoveTag form(b.context, &b.window);
    ShowDialog(&form);
    form.ComboTag()->setEditText("span\r\n_DONE=injected");
    QTest::mouseClick(form.ButtonCancel(), Qt::LeftButton);
    QVERIFY(b.blocks.empty());
    ShowDialog(&form);
    QCOMPARE(form.ComboTag()->currentText(), QString("font"));

    // A line break typed into a value cannot add a line of its own to the block.
    form.ComboTag()->setEditText("span\r\n_DONE=injected");
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    QCOMPARE(b.blocks.size(), size_t(1));
    // _DONE is still the form's own text. The CR and the LF typed into TAG each became a space,
    // giving two spaces.
    QCOMPARE(QString::fromStdString(ParamValue(b.blocks[0], "_DONE")),
             QString("Done removing tag."));
    QCOMPARE(QString::fromStdString(ParamValue(b.blocks[0], "TAG")),
             QString("span  _DONE=injected"));
}

// Each row gives the object name of the mode button (empty for none), the two box texts, the page
// before and the page expected after.
void WebsitesDialogsTest::findReplaceModes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain ignores case")
        << ""
        << "HARBOR"
        << "port" << QByteArray("harbor Harbor\r\n") << QByteArray("port port\r\n");
    QTest::newRow("Aa matches case")
        << "ButtonCaseSensitive"
        << "Harbor"
        << "port" << QByteArray("harbor Harbor\r\n") << QByteArray("harbor port\r\n");
    // The star is greedy: "a*c" covers from the first a to the last c, so only "!" remains.
    QTest::newRow("wildcards are greedy")
        << "ButtonWildcards"
        << "a*c"
        << "X" << QByteArray("abc abc!\r\n") << QByteArray("X!\r\n");
    // "$1" is written literally, not as a capture reference.
    QTest::newRow("regex replacement is literal")
        << "ButtonRegEx"
        << "b+"
        << "$1" << QByteArray("abbbc\r\n") << QByteArray("a$1c\r\n");
    // The box's "\n" matches the page's "\r\n", and commas and quotes need no escape.
    QTest::newRow("multi-line find with commas and quotes")
        << ""
        << "<p class=\"a,b\">\n\"x\", y"
        << "done" << QByteArray("<p class=\"a,b\">\r\n\"x\", y\r\n") << QByteArray("done\r\n");
    // Trailing blanks and the last line break of both boxes are dropped, giving "cat" and "dog".
    QTest::newRow("trailing blanks of both boxes dropped")
        << ""
        << "cat  \n"
        << "dog \n"
        << QByteArray("cat cat\r\n") << QByteArray("dog dog\r\n");
}

// One OK gives one block and no errors. Each mode flag is set exactly when its button was the one
// pressed, and the page must end as the row expects.
void WebsitesDialogsTest::findReplaceModes() {
    QFETCH(QString, button);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    Bench b;
    const QString page = b.AddPage("p.htm", input);
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    form.MemoFind()->setText(find);
    form.MemoReplace()->setText(replace);
    // findChild finds the button by its object name.
    if (!button.isEmpty()) form.findChild<QToolButton*>(button)->click();
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QVERIFY2(b.prompt.errors.isEmpty(), qPrintable(b.prompt.errors.join("; ")));
    QCOMPARE(b.blocks.size(), size_t(1));
    const std::string& block = b.blocks[0];
    QCOMPARE(ParamValue(block, "_DESCRIPTION"), std::string("Find && Replace"));
    QCOMPARE(ParamFlag(block, "CASESENSITIVE"), button == "ButtonCaseSensitive");
    QCOMPARE(ParamFlag(block, "WILDCARDS"), button == "ButtonWildcards");
    QCOMPARE(ParamFlag(block, "REGEX"), button == "ButtonRegEx");
    QCOMPARE(ReadAll(page), expected);
}

// Pressing one mode button releases the others. Pressing the pressed one releases it too, so all
// may be up at once.
void WebsitesDialogsTest::findReplaceModeButtonsAreExclusiveButMayAllBeUp() {
    Bench b;
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    form.ButtonCaseSensitive()->click();
    form.ButtonWildcards()->click();
    QVERIFY(!form.ButtonCaseSensitive()->isChecked());
    QVERIFY(form.ButtonWildcards()->isChecked());
    form.ButtonRegEx()->click();
    QVERIFY(!form.ButtonWildcards()->isChecked());
    form.ButtonRegEx()->click();
    QVERIFY(!form.ButtonCaseSensitive()->isChecked() && !form.ButtonWildcards()->isChecked() &&
            !form.ButtonRegEx()->isChecked());
    // A new show empties the boxes and puts every button up.
    form.ButtonCaseSensitive()->click();
    form.MemoFind()->setText("x");
    // The reset runs on show, so the dialog is hidden first.
    form.hide();
    ShowDialog(&form);
    QVERIFY(!form.ButtonCaseSensitive()->isChecked());
    QCOMPARE(form.MemoFind()->text(), QString());
}

// Blank lines, commas and quotes must survive a save and reopen of the list.
void WebsitesDialogsTest::findReplaceListRoundTrip() {
    Bench b;
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    const QString find = "first line\r\n\r\nthird, \"quoted\"";
    const QString replace = "r1\r\n\r\n\r\nr4";
    form.MemoFind()->setText(find);
    form.MemoReplace()->setText(replace);
    const QString list = b.Path("pair.tfr");
    QVERIFY(form.SaveList(list));
    // The list file must open with these four bytes.
    QCOMPARE(ReadAll(list).left(4), QByteArray("\x1f\x00\x00\x00", 4));

    // The fresh show empties the boxes, so only OpenList can refill them.
    form.hide();
    ShowDialog(&form);
    QVERIFY(form.OpenList(list));
    QCOMPARE(form.MemoFind()->text(), find);
    QCOMPARE(form.MemoReplace()->text(), replace);
}

// A broken list and a missing one each fail with one error. The broken one leaves "keep" in the
// find box, and the missing one's error names the file.
void WebsitesDialogsTest::findReplaceBrokenListLeavesBoxes() {
    Bench b;
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    form.MemoFind()->setText("keep");
    const QString list = b.Path("broken.tfr");
    WriteAll(list, QByteArray("\xff\xff\xff\x7f"
                              "abc",
                              7));
    QVERIFY(!form.OpenList(list));
    QCOMPARE(b.prompt.errors.size(), 1);
    QCOMPARE(form.MemoFind()->text(), QString("keep"));
    QVERIFY(!form.OpenList(b.Path("missing.tfr")));
    QVERIFY(b.prompt.errors.last().contains("missing.tfr"));
}

// META.txt puts "keywords" first in the combo. Each Add makes one row and clears the content
// field, and OK runs one block per row.
void WebsitesDialogsTest::metaTagsRunsOncePerRow() {
    Bench b;
    WriteAll(b.Path("META.txt"), "keywords\r\ndescription\r\n");
    const QString page = b.AddPage(
        "m.htm",
        "<html><head>\r\n<meta name=\"Keywords\"   content=\"old\">\r\n</head></html>\r\n");
    TFormMetaTags form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.ComboName()->currentText(), QString("keywords"));
    form.EditContent()->setText("boats, harbors");
    form.ButtonAdd()->click();
    QCOMPARE(form.EditContent()->text(), QString());
    form.ComboName()->setEditText("refresh");
    form.RadioHTTPEQUIV()->setChecked(true);
    form.EditContent()->setText("5");
    form.ButtonAdd()->click();
    QCOMPARE(form.ListMetaTags()->topLevelItemCount(), 2);
    // Column 2 of the second row shows HTTP-EQUIV.
    QCOMPARE(form.ListMetaTags()->topLevelItem(1)->text(2), QString("HTTP-EQUIV"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(b.blocks.size(), size_t(2));
    QCOMPARE(ParamValue(b.blocks[0], "NAME"), std::string("keywords"));
    QCOMPARE(ParamValue(b.blocks[0], "METATYPE"), std::string("NAME"));
    QCOMPARE(ParamValue(b.blocks[1], "NAME"), std::string("refresh"));
    QCOMPARE(ParamValue(b.blocks[1], "METATYPE"), std::string("HTTP-EQUIV"));
    QCOMPARE(ParamValue(b.blocks[1], "_DESCRIPTION"), std::string("Meta Tags"));
    const QByteArray text = ReadAll(page);
    // The old tag is matched despite the capital K and the extra spaces. It keeps "Keywords",
    // takes the new content and gets an uppercase NAME attribute.
    QVERIFY2(text.contains("<meta NAME=\"Keywords\" content=\"boats, harbors\">"),
             text.constData());
    // A new refresh tag is written, since none existed.
    QVERIFY2(text.contains("<meta http-equiv=\"refresh\" content=\"5\">"), text.constData());
}

// Remove needs a current row. Showing again empties the list, and OK on the empty list runs
// nothing.
void WebsitesDialogsTest::metaTagsRemoveAndEmptyList() {
    Bench b;
    b.AddPage("m.htm", "<head></head>\r\n");
    TFormMetaTags form(b.context, &b.window);
    ShowDialog(&form);
    form.ComboName()->setEditText("a");
    form.ButtonAdd()->click();
    form.ComboName()->setEditText("b");
    form.ButtonAdd()->click();
    form.ButtonRemove()->click();  // nothing selected: nothing goes
    QCOMPARE(form.ListMetaTags()->topLevelItemCount(), 2);
    form.ListMetaTags()->setCurrentItem(form.ListMetaTags()->topLevelItem(0));
    form.ButtonRemove()->click();
    QCOMPARE(form.ListMetaTags()->topLevelItemCount(), 1);
    QCOMPARE(form.ListMetaTags()->topLevelItem(0)->text(0), QString("b"));
    // The list lives only while the dialog is open.
    form.hide();
    ShowDialog(&form);
    QCOMPARE(form.ListMetaTags()->topLevelItemCount(), 0);
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    QVERIFY(b.blocks.empty());
}

// Width and Height start checked. With Height unchecked the block sets WIDTH only, even though no
// page is queued.
void WebsitesDialogsTest::addImageSizesWithoutHeightKeepsHeights() {
    Bench b;
    TFormAddImageSizes form(b.context, &b.window);
    ShowDialog(&form);
    QVERIFY(form.CheckWidth()->isChecked() && form.CheckHeight()->isChecked());
    form.CheckHeight()->setChecked(false);
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    QCOMPARE(b.blocks.size(), size_t(1));
    QVERIFY(ParamFlag(b.blocks[0], "WIDTH"));
    QVERIFY(!ParamFlag(b.blocks[0], "HEIGHT"));
}

// Fields and tag text update each other, and the run writes the built tag over the page's body
// tag.
void WebsitesDialogsTest::bodyTagFieldsAndTagStayInStep() {
    Bench b;
    const QString page = b.AddPage("b.htm", "<html><body onload=\"go()\">x</body></html>\r\n");
    TFormBodyTag form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.EditBodyTag()->text(), QString("<body>"));
    QVERIFY(!form.CheckUseIntelliReference()->isEnabled());

    // The picked red becomes "#FF0000" in the field and bgcolor in the tag.
    form.ColourButton(BodyField::BgColor)->PickColour(QColor(255, 0, 0));
    QCOMPARE(form.Field(BodyField::BgColor)->text(), QString("#FF0000"));
    form.Field(BodyField::TopMargin)->setText("0");
    QCOMPARE(form.EditBodyTag()->text(), QString("<body bgcolor=\"#FF0000\" topmargin=\"0\">"));

    // Typing the tag reads it back: known attributes fill their fields, others disappear.
    form.EditBodyTag()->setFocus();
    form.EditBodyTag()->selectAll();
    // The typed tag replaces the selection. text fills its field, while onload has no field and is
    // dropped, and bgcolor empties.
    QTest::keyClicks(form.EditBodyTag(), "<BODY TEXT=\"navy\" onload=\"x\">");
    QCOMPARE(form.Field(BodyField::Text)->text(), QString("navy"));
    QCOMPARE(form.Field(BodyField::BgColor)->text(), QString());
    QCOMPARE(form.EditBodyTag()->text(), QString("<body text=\"navy\">"));

    // A real image file turns IntelliReference on; the tag then carries "?".
    WriteAll(b.Path("bg.gif"), "GIF89a");
    form.Field(BodyField::Background)->setText(b.Path("bg.gif"));
    QVERIFY(form.CheckUseIntelliReference()->isEnabled());
    form.CheckUseIntelliReference()->click();
    // With IntelliReference on, the tag shows "?" in place of the path.
    QCOMPARE(form.EditBodyTag()->text(), QString("<body background=\"?\" text=\"navy\">"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(b.blocks.size(), size_t(1));
    QCOMPARE(ParamValue(b.blocks[0], "INTELLIREFERENCE"), std::string("1"));
    // onload="go()" is gone, and "?" became "bg.gif", the path relative to b.htm.
    QCOMPARE(ReadAll(page),
             QByteArray("<html><body background=\"bg.gif\" text=\"navy\">x</body></html>\r\n"));
}

// A no answer keeps the page and builds no block; a yes runs the case change.
void WebsitesDialogsTest::questionActionsAskFirst() {
    Bench b;
    const QString page = b.AddPage("s.htm", "<p>a<script>x</script>b</p>\r\n");
    WebsitesActions actions(b.context, &b.window);
    b.prompt.answer = false;
    actions.Find("ActionStripAllTags")->trigger();
    QCOMPARE(b.prompt.questions, QStringList{"Strip all tags?"});
    QVERIFY(b.blocks.empty());
    QCOMPARE(ReadAll(page), QByteArray("<p>a<script>x</script>b</p>\r\n"));

    b.prompt.answer = true;
    actions.Find("ActionUpperCaseTags")->trigger();
    QCOMPARE(b.prompt.questions.last(), QString("Change tag case?"));
    QCOMPARE(ParamValue(b.blocks.back(), "CASE"), std::string("UPPER"));
    QCOMPARE(ParamValue(b.blocks.back(), "_DESCRIPTION"), std::string("Make tags uppercase"));
    // Only tag names go uppercase; the text between tags stays as it was.
    QCOMPARE(ReadAll(page), QByteArray("<P>a<SCRIPT>x</SCRIPT>b</P>\r\n"));
}

// Null entries are separators. The rest must map to available Websites commands with tooltips, and
// their count must equal the number of Websites rows.
void WebsitesDialogsTest::everyToolbarActionHasARow() {
    Bench b;
    WebsitesActions actions(b.context, &b.window);
    int separators = 0;
    std::vector<std::string> commands;
    for (QAction* action : actions.ToolbarActions()) {
        if (!action) {
            ++separators;
            continue;
        }
        const std::string command = action->data().toString().toStdString();
        const Operation* op = Operations().Find(command);
        QVERIFY2(op, command.c_str());
        QCOMPARE(op->mode, FileMode::Websites);
        QVERIFY2(op->Available(), command.c_str());
        QVERIFY(!action->toolTip().isEmpty());
        commands.push_back(command);
    }
    QCOMPARE(separators, 6);
    // Every Websites row has its button.
    QCOMPARE(commands.size(), Operations().RowsOfMode(FileMode::Websites).size());
}

// Cases for the web editor page, its find and insert-image dialogs, the Websites mode that hosts
// it, and printing. Each case builds its own FakePrompt and, where files are needed, its own
// temporary folder.
class WebEditorPageTest : public QObject {
    Q_OBJECT
private slots:
    void captionFollowsFileAndChanges();
    void saveWritesCrLfLinesAndKeepsUntouchedBytes();
    void unreadableFileKeepsTheText();
    void canLeaveAsksOnlyWhenModified();
    void findDownUpAndNotFound();
    void insertImageTag_data();
    void insertImageTag();
    void insertImageLocationIsRelativeToThePage();
    void modeForwardsCaptionAndWordWrap();
    void printsWithTheCaptionAsHeader();
};

// The caption starts as " Web Editor", gains " - " and the file name on open and " (modified)"
// after an edit, then loses the mark again on save. captionChanged fires once for each of those
// three changes.
void WebEditorPageTest::captionFollowsFileAndChanges() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    WriteAll(path, "<html>\r\n</html>\r\n");
    TWebEditorPage page(&prompt);
    QStringList captions;
    // Connected after construction, so the starting caption is not recorded.
    connect(&page, &TWebEditorPage::captionChanged, [&](const QString& c) { captions << c; });
    QCOMPARE(page.Caption(), QString(" Web Editor"));
    QVERIFY(page.OpenFile(path));
    QCOMPARE(page.Caption(), QString(" Web Editor - index.html"));
    QVERIFY(!page.IsModified());

    page.Editor()->setFocus();
    // One typed key is enough to mark the text modified.
    QTest::keyClick(page.Editor(), Qt::Key_X);
    QCOMPARE(page.Caption(), QString(" Web Editor - index.html (modified)"));
    QVERIFY(page.Save());
    QCOMPARE(page.Caption(), QString(" Web Editor - index.html"));
    QCOMPARE(captions,
             (QStringList{" Web Editor - index.html", " Web Editor - index.html (modified)",
                          " Web Editor - index.html"}));
    // Loading a file clears the undo history: nothing to undo into the previous text.
    QVERIFY(page.OpenFile(path));
    QVERIFY(!page.Editor()->isUndoAvailable());
}

// Saving writes CRLF line ends and a final line break, and keeps the file's own encoding.
void WebEditorPageTest::saveWritesCrLfLinesAndKeepsUntouchedBytes() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("u.htm");
    WriteAll(utf8, "caf\xc3\xa9\nline two");
    const QString latin = dir.filePath("l.htm");
    WriteAll(latin, "caf\xe9\r\nx\r\n");
    TWebEditorPage page(&prompt);

    QVERIFY(page.OpenFile(utf8));
    // The editor shows the file's own "\n" as read; only the save turns it into CRLF and adds the
    // missing final break.
    QCOMPARE(page.Editor()->text(), QString::fromUtf8("caf\xc3\xa9\nline two"));
    QVERIFY(page.Save());
    QCOMPARE(ReadAll(utf8), QByteArray("caf\xc3\xa9\r\nline two\r\n"));

    // A file that is not UTF-8 goes back in its own single-byte form.
    QVERIFY(page.OpenFile(latin));
    // append adds "y" at the very end. As the file ended in CRLF, "y" lands on its own line, and
    // the save adds its final CRLF.
    page.Editor()->append("y");
    QVERIFY(page.Save());
    QCOMPARE(ReadAll(latin), QByteArray("caf\xe9\r\nx\r\ny\r\n"));
    // Neither file produced an error.
    QVERIFY(prompt.errors.isEmpty());
}

// Failing to open another file leaves the page on its current file and text, and a NUL byte makes
// OpenFile refuse. A failed SaveAs keeps the text modified and leaves the first file unchanged.
void WebEditorPageTest::unreadableFileKeepsTheText() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.htm");
    WriteAll(path, "keep me\r\n");
    TWebEditorPage page(&prompt);
    QVERIFY(page.OpenFile(path));
    // There is one error, and it names the file that could not be read.
    QVERIFY(!page.OpenFile(dir.filePath("gone.htm")));
    QCOMPARE(prompt.errors.size(), 1);
    QVERIFY(prompt.errors[0].contains("gone.htm"));
    QCOMPARE(page.CurrentFile(), path);
    // The text holds the file's CRLF unchanged.
    QCOMPARE(page.Editor()->text(), QString("keep me\r\n"));

    // A file with NUL bytes is not text: it is refused, not shown cut short and saved so.
    const QString binary = dir.filePath("b.htm");
    // The explicit length keeps the NUL and the bytes after it.
    WriteAll(binary, QByteArray("ab\0cd\r\n", 7));
    QVERIFY(!page.OpenFile(binary));
    QVERIFY(prompt.errors.last().contains("NUL"));
    QCOMPARE(page.CurrentFile(), path);
    prompt.errors.clear();

    // A save that cannot write is reported and the text stays modified.
    page.Editor()->append("more");
    // The folder does not exist, so the file cannot be opened for writing.
    QVERIFY(!page.SaveAs(dir.filePath("no/such/folder/a.htm")));
    QCOMPARE(prompt.errors.size(), 1);
    QVERIFY(page.IsModified());
    QCOMPARE(ReadAll(path), QByteArray("keep me\r\n"));
}

// CanLeave asks only when the text is modified, and returns true either way: no leaves without
// saving, yes saves first.
void WebEditorPageTest::canLeaveAsksOnlyWhenModified() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.htm");
    WriteAll(path, "one\r\n");
    TWebEditorPage page(&prompt);
    QVERIFY(page.OpenFile(path));
    QVERIFY(page.CanLeave());
    QVERIFY(prompt.questions.isEmpty());

    page.Editor()->append("two");
    prompt.answer = false;
    // Answering no still lets the page be left, and the file keeps its old content.
    QVERIFY(page.CanLeave());
    QCOMPARE(prompt.questions.size(), 1);
    QCOMPARE(ReadAll(path), QByteArray("one\r\n"));

    prompt.answer = true;
    QVERIFY(page.CanLeave());
    // Yes saves by the CRLF rule, so "two" gets its line end.
    QCOMPARE(ReadAll(path), QByteArray("one\r\ntwo\r\n"));
    QVERIFY(!page.IsModified());
}

// Prepare sets the search text, turns case-sensitivity off and sets the direction to down. Each
// Search starts after the current selection and returns false with a "Text not found" notice when
// nothing is left.
void WebEditorPageTest::findDownUpAndNotFound() {
    FakePrompt prompt;
    TWebEditorPage page(&prompt);
    page.Editor()->setText("Cat cat CAT");
    page.Editor()->setCursorPosition(0, 0);
    TFormFind* find = page.FindDialog();

    find->Prepare("cat");
    QVERIFY(!find->CheckCaseSensitive()->isChecked());
    QVERIFY(find->RadioDown()->isChecked());
    QVERIFY(find->Search(page.Editor(), &prompt));
    QCOMPARE(page.Editor()->selectedText(), QString("Cat"));
    // The next search continues beyond the match.
    QVERIFY(find->Search(page.Editor(), &prompt));
    // getSelection fills the start line, start index, end line and end index.
    int line, from, lineTo, to;
    page.Editor()->getSelection(&line, &from, &lineTo, &to);
    // The second "cat" starts at index 4 of "Cat cat CAT".
    QCOMPARE(from, 4);

    find->CheckCaseSensitive()->setChecked(true);
    find->EditFind()->setText("CAT");
    QVERIFY(find->Search(page.Editor(), &prompt));
    page.Editor()->getSelection(&line, &from, &lineTo, &to);
    // Case-sensitive "CAT" skips the other spellings and finds index 8.
    QCOMPARE(from, 8);

    // Upwards from the top there is nothing.
    page.Editor()->setCursorPosition(0, 0);
    find->Prepare("cat");
    find->RadioUp()->setChecked(true);
    QVERIFY(!find->Search(page.Editor(), &prompt));
    QCOMPARE(prompt.infos, QStringList{"Text not found"});
}

// Width and height appear only when filled. Border appears when it has a value, which is "0" after
// Prepare. alt is always written, even empty, and the order is src, width, height, border, alt.
void WebEditorPageTest::insertImageTag_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << ""
                              << ""
                              << "0"
                              << ""
                              << "<img src=\"pic.gif\" border=\"0\" alt=\"\">";
    QTest::newRow("all fields") << "10"
                                << "20"
                                << "1"
                                << "a pic"
                                << "<img src=\"pic.gif\" width=\"10\" height=\"20\" border=\"1\" "
                                   "alt=\"a pic\">";
    QTest::newRow("border emptied") << "5"
                                    << ""
                                    << ""
                                    << ""
                                    << "<img src=\"pic.gif\" width=\"5\" alt=\"\">";
}

// Prepare clears the earlier width and restores border "0". The tag built from the fields must
// match the row, and InsertTag must put it in place of the selection.
void WebEditorPageTest::insertImageTag() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, border);
    QFETCH(QString, alt);
    QFETCH(QString, expected);
    FakePrompt prompt;
    TWebEditorPage page(&prompt);
    TFormInsertImage* form = page.InsertImageDialog();
    form->EditWidth()->setText("stale");
    form->Prepare(QString());
    QCOMPARE(form->EditWidth()->text(), QString());
    QCOMPARE(form->EditBorder()->text(), QString("0"));
    form->EditLocation()->setText("pic.gif");
    form->EditWidth()->setText(width);
    form->EditHeight()->setText(height);
    form->EditBorder()->setText(border);
    form->EditAltText()->setText(alt);
    QCOMPARE(form->Tag(), expected);

    // The tag replaces the selection and is selected afterwards.
    page.Editor()->setText("<p>OLD</p>");
    page.Editor()->setSelection(0, 3, 0, 6);
    page.InsertTag(form->Tag());
    QCOMPARE(page.Editor()->text(), "<p>" + expected + "</p>");
    QCOMPARE(page.Editor()->selectedText(), expected);
}

// With a page known, the location is relative to the page's folder: site/pages/a.html and
// site/img/logo.gif give "../img/logo.gif". Width and height are read from the picture.
void WebEditorPageTest::insertImageLocationIsRelativeToThePage() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("site/pages"));
    QVERIFY(QDir(dir.path()).mkpath("site/img"));
    const QString page = dir.filePath("site/pages/a.html");
    // A 3 x 2 GIF: its header is enough for the size.
    const QString picture = dir.filePath("site/img/logo.gif");
    WriteAll(picture, QByteArray("GIF89a\x03\x00\x02\x00\x00\x00\x00", 13));
    // The form is built with no page or parent and is used through Prepare and ChoosePicture only.
    TFormInsertImage form;
    form.Prepare(page);
    form.ChoosePicture(picture);
    QCOMPARE(form.EditLocation()->text(), QString("../img/logo.gif"));
    QCOMPARE(form.EditWidth()->text(), QString("3"));
    QCOMPARE(form.EditHeight()->text(), QString("2"));
    // No page loaded: the picture's full path.
    form.Prepare(QString());
    form.ChoosePicture(picture);
    QCOMPARE(form.EditLocation()->text(), picture);
}

// WebsitesMode passes on its page's caption once per change and sets word wrap on the Scintilla
// editor.
void WebEditorPageTest::modeForwardsCaptionAndWordWrap() {
    FakePrompt prompt;
    QTemporaryDir dir;
    GuiContext context;
    context.prompt = &prompt;
    QWidget window;
    WebsitesMode mode(context, &window);
    QStringList captions;
    connect(&mode, &WebsitesMode::captionChanged, [&](const QString& c) { captions << c; });
    const QString path = dir.filePath("w.htm");
    WriteAll(path, "x\r\n");
    mode.OpenFile(path);
    QCOMPARE(mode.CurrentFile(), path);
    QCOMPARE(captions, QStringList{" Web Editor - w.htm"});
    // Word wrap starts off.
    QVERIFY(!mode.WordWrap());
    mode.SetWordWrap(true);
    QVERIFY(mode.WordWrap());
    QCOMPARE(mode.WebEditor()->Editor()->wrapMode(), QsciScintilla::WrapWord);
    // Nothing was edited, so CanLeave returns true.
    QVERIFY(mode.CanLeave());
}

// The print header is the page caption, modified mark included. Printing goes to a PDF, and a
// timer closes the preview.
void WebEditorPageTest::printsWithTheCaptionAsHeader() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    WriteAll(path, "<html>\r\n<body>text</body>\r\n</html>\r\n");
    TWebEditorPage page(&prompt);
    QVERIFY(page.OpenFile(path));
    page.Editor()->append("<p>more</p>");
    QCOMPARE(page.Printing()->HeaderText(), QString(" Web Editor - index.html (modified)"));

    std::unique_ptr<QsciPrinter> printer = page.Printing()->MakePrinter();
    const QString pdf = dir.filePath("out.pdf");
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // printRange with no range given prints the whole text.
    QVERIFY(printer->printRange(page.Editor()));
    // The printer is destroyed before the file is read, so the PDF is closed first.
    printer.reset();
    QVERIFY(ReadAll(pdf).startsWith("%PDF"));

    // The preview window opens and closes without trouble.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    closer.start(50);
    page.Printing()->Preview(&page);
}

// Runs both test classes in one program, so it supplies its own main instead of QTEST_MAIN.
int main(int argc, char** argv) {
    // The offscreen platform lets the widgets run with no display, unless the environment has
    // already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int status = 0;
    {
        // Each test object lives in its own block, so it is destroyed before the next class runs.
        WebsitesDialogsTest dialogs;
        // qExec returns the number of failed cases, and OR-ing keeps status nonzero if either
        // class had a failure.
        status |= QTest::qExec(&dialogs, argc, argv);
    }
    {
        WebEditorPageTest page;
        status |= QTest::qExec(&page, argc, argv);
    }
    return status;
}

#include "WebsitesTest.moc"
