// Websites dialogs: each builds the block it should and the run changes the files it should.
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

#include "Operations.h"
#include "base/Errors.h"
#include "editors/web/EditorPrinting.h"
#include "editors/web/ImageTag.h"
#include "editors/web/TFormFind.h"
#include "editors/web/TFormInsertImage.h"
#include "editors/web/THtmlCodeEditor.h"
#include "editors/web/TWebEditorPage.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "html/BodyTagText.h"
#include "html/TColourButton.h"
#include "html/TFormAddDirectiveCode.h"
#include "html/TFormAddImageSizes.h"
#include "html/TFormAddStylesheetLink.h"
#include "html/TFormBodyTag.h"
#include "html/TFormConditionalReplace.h"
#include "html/TFormFindReplace.h"
#include "html/TFormMetaTags.h"
#include "html/TFormRemoveTag.h"
#include "html/WebsitesActions.h"
#include "html/WebsitesMode.h"
#include "platform/ProgramFolder.h"
#include "shell/GuiContext.h"

#include "WebTestSupport.h"

using namespace tavrik;
using namespace tavrik::test;

// Each private slot is a Qt Test case, run in declaration order by QTEST_MAIN below.
// findReplaceModes_data supplies the rows for findReplaceModes. Every case builds its own Bench,
// so no files, queue or recorded blocks carry over from one case to the next.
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
    void escapeInACodeBoxCancels();
    void addDirectiveCodePacksTheCode();
    void metaTagsRunsOncePerRow();
    void metaTagsRemoveAndEmptyList();
    void metaTagsStopsAtTheFailingRow();
    void addImageSizesWithoutHeightKeepsHeights();
    void conditionalReplaceGivesMissingAltTexts();
    void stylesheetIntelliReferencePerPageDepth();
    void bodyTagFieldsAndTagStayInStep();
    void questionActionsAskFirst();
    void everyToolbarActionHasARow();
};

// The tag list comes from HTML.txt, so its first line "b" is the default. One OK click must build
// one block and run it over both queued pages.
void WebsitesDialogsTest::removeTagRunsOverTheQueue() {
    Bench b;
    // Each CRLF-separated line becomes one combo item, which is why the count below is 2.
    WriteFile(b.sandbox.DataFile("HTML.txt"), "b\r\nfont\r\n");
    const QString a = b.AddPage("a.htm", "<B>bold</b> <b class=\"x\">t</b><br>\r\n");
    const QString c = b.AddPage("c.htm", "<p><b>x</b></p>\r\n");
    TFormRemoveTag form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.ComboTag()->count(), 2);
    QCOMPARE(form.ComboTag()->currentText(), QString("b"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QVERIFY(!form.isVisible());
    // There is one block, not one per page, because the run covers the whole queue at once.
    QCOMPARE(b.blocks.size(), size_t(1));
    // The block is key=value lines, each ended by CRLF. The underscore keys for the description,
    // progress and done texts come before the TAG value.
    QCOMPARE(QString::fromStdString(b.blocks[0]),
             QString("_DESCRIPTION=Remove Tag\r\n_PROGRESS=Removing tag...\r\n"
                     "_DONE=Done removing tag.\r\nTAG=b\r\n"));
    // Tag names match without regard to case, and tags with attributes go too. So "<B>bold</b>"
    // becomes "bold" and '<b class="x">t</b>' becomes "t". "<br>" stays because only the whole
    // name "b" matches.
    QCOMPARE(ReadAll(a), QByteArray("bold t<br>\r\n"));
    QCOMPARE(ReadAll(c), QByteArray("<p>x</p>\r\n"));
}

// Cancel runs nothing. The next show throws away what was typed and selects the first line of
// HTML.txt again, here "font".
void WebsitesDialogsTest::removeTagDialogResetsOnEveryShow() {
    Bench b;
    WriteFile(b.sandbox.DataFile("HTML.txt"), "font\r\nb\r\n");
    TFormRemoveTag form(b.context, &b.window);
    ShowDialog(&form);
    // The typed value holds a CR and an LF in the middle.
    form.ComboTag()->setEditText("span\r\n_DONE=injected");
    QTest::mouseClick(form.ButtonCancel(), Qt::LeftButton);
    QVERIFY(b.blocks.empty());
    ShowDialog(&form);
    QCOMPARE(form.ComboTag()->currentText(), QString("font"));

    // A line break typed into a value cannot add a line of its own to the block.
    form.ComboTag()->setEditText("span\r\n_DONE=injected");
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    QCOMPARE(b.blocks.size(), size_t(1));
    // The form's own _DONE text survives, so the typed line does not override that key. In TAG the
    // CR and the LF each became one space, turning "span\r\n_DONE=..." into "span  _DONE=..." with
    // two spaces.
    QCOMPARE(QString::fromStdString(ParamValue(b.blocks[0], "_DONE")),
             QString("Done removing tag."));
    QCOMPARE(QString::fromStdString(ParamValue(b.blocks[0], "TAG")),
             QString("span  _DONE=injected"));
}

// Each row names the mode button to press by its object name, or is empty for none. It also gives
// the text for the find and replace boxes, the page before the run and the page expected after it.
void WebsitesDialogsTest::findReplaceModes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Without a mode button, matching ignores case, so "HARBOR" replaces both "harbor" and
    // "Harbor".
    QTest::newRow("plain ignores case")
        << ""
        << "HARBOR"
        << "port" << QByteArray("harbor Harbor\r\n") << QByteArray("port port\r\n");
    QTest::newRow("Aa matches case")
        << "ButtonCaseSensitive"
        << "Harbor"
        << "port" << QByteArray("harbor Harbor\r\n") << QByteArray("harbor port\r\n");
    // The star spans as much as it can: from the first "a" to the last "c" of "abc abc!", leaving
    // only "!".
    QTest::newRow("wildcards are greedy")
        << "ButtonWildcards"
        << "a*c"
        << "X" << QByteArray("abc abc!\r\n") << QByteArray("X!\r\n");
    // With regular expressions on, "$1" is written as plain text, not as a group reference, so
    // "bbb" becomes "$1".
    QTest::newRow("regex replacement is literal")
        << "ButtonRegEx"
        << "b+"
        << "$1" << QByteArray("abbbc\r\n") << QByteArray("a$1c\r\n");
    // The find box uses a bare "\n" yet matches the page's "\r\n". Commas and quotes inside the
    // text need no escaping.
    QTest::newRow("multi-line find with commas and quotes")
        << ""
        << "<p class=\"a,b\">\n\"x\", y"
        << "done" << QByteArray("<p class=\"a,b\">\r\n\"x\", y\r\n") << QByteArray("done\r\n");
    // Trailing blanks and the final line break of each box are dropped before the search, so "cat
    // \n" finds "cat" and "dog \n" writes "dog".
    QTest::newRow("trailing blanks of both boxes dropped")
        << ""
        << "cat  \n"
        << "dog \n"
        << QByteArray("cat cat\r\n") << QByteArray("dog dog\r\n");
}

// Fills both boxes, presses at most one mode button and clicks OK. It then checks four things: no
// error was shown, exactly one block was built, each mode flag is set only for the pressed button,
// and the page now holds the expected bytes.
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
    // findChild looks the button up by its object name, which is why the data rows hold names such
    // as "ButtonRegEx".
    if (!button.isEmpty()) form.findChild<QToolButton*>(button)->click();
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    // The error texts are joined into the failure message, so a failing row shows what the prompt
    // reported.
    QVERIFY2(b.prompt.errors.isEmpty(), qPrintable(b.prompt.errors.join("; ")));
    QCOMPARE(b.blocks.size(), size_t(1));
    const std::string& block = b.blocks[0];
    // The description keeps the doubled ampersand as it is stored in the block.
    QCOMPARE(ParamValue(block, "_DESCRIPTION"), std::string("Find && Replace"));
    QCOMPARE(ParamFlag(block, "CASESENSITIVE"), button == "ButtonCaseSensitive");
    QCOMPARE(ParamFlag(block, "WILDCARDS"), button == "ButtonWildcards");
    QCOMPARE(ParamFlag(block, "REGEX"), button == "ButtonRegEx");
    QCOMPARE(ReadAll(page), expected);
}

// The three mode buttons act as one group: pressing one releases the others. Unlike an exclusive
// QButtonGroup, a second press on the pressed button releases it and leaves all three up.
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
    // The reset runs on show, so the dialog has to be hidden for ShowDialog to show it anew.
    form.hide();
    ShowDialog(&form);
    QVERIFY(!form.ButtonCaseSensitive()->isChecked());
    QCOMPARE(form.MemoFind()->text(), QString());
}

// Find text with an empty line, a comma and quotes must come back from the saved list exactly as
// typed. So must a replacement with three line breaks in a row.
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
    // The saved file must begin with exactly these four bytes.
    QCOMPARE(ReadAll(list).left(4), QByteArray("\x1f\x00\x00\x00", 4));

    // A fresh show empties both boxes, so the comparisons below can only pass if OpenList filled
    // them from the file.
    form.hide();
    ShowDialog(&form);
    QVERIFY(form.OpenList(list));
    QCOMPARE(form.MemoFind()->text(), find);
    QCOMPARE(form.MemoReplace()->text(), replace);
}

// A list that cannot be read and a path that does not exist both make OpenList return false, show
// one error each and leave the boxes as they were.
void WebsitesDialogsTest::findReplaceBrokenListLeavesBoxes() {
    Bench b;
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    form.MemoFind()->setText("keep");
    const QString list = b.Path("broken.tfr");
    // The length 7 is given so that exactly seven bytes are written: the four escaped ones, then
    // "abc".
    WriteAll(list, QByteArray("\xff\xff\xff\x7f"
                              "abc",
                              7));
    QVERIFY(!form.OpenList(list));
    QCOMPARE(b.prompt.errors.size(), 1);
    QCOMPARE(form.MemoFind()->text(), QString("keep"));
    QVERIFY(!form.OpenList(b.Path("missing.tfr")));
    // The error for a missing list names the file.
    QVERIFY(b.prompt.errors.last().contains("missing.tfr"));
}

// Escape typed in the find box, which is a code editor, must close the dialog as Cancel would:
// hidden, result Rejected, and no block built.
void WebsitesDialogsTest::escapeInACodeBoxCancels() {
    Bench b;
    TFormFindReplace form(b.context, &b.window);
    ShowDialog(&form);
    // The dialog is activated and the box focused before the keys are sent, so the keys reach the
    // box as a user's typing would.
    form.activateWindow();
    form.MemoFind()->setFocus();
    QTest::keyClicks(form.MemoFind(), "abc");
    QTest::keyClick(form.MemoFind(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(b.blocks.empty());
}

// The combo holds eight positions with "Top of Body" first. The key, priority and position chosen
// here must appear both in the block and in the markers written around the code.
void WebsitesDialogsTest::addDirectiveCodePacksTheCode() {
    Bench b;
    const QString page = b.AddPage("d.htm", "<html><body>\r\n<p>x</p>\r\n</body></html>\r\n");
    TFormAddDirectiveCode form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.ComboPosition()->count(), 8);
    QCOMPARE(form.ComboPosition()->currentText(), QString("Top of Body"));
    form.EditKey()->setText("nav");
    form.ComboPosition()->setCurrentIndex(1);  // Bottom of Body
    form.EditPriority()->setValue(5);
    // The code has a comma and quotes inside an attribute and ends with an empty line, to check
    // that packing keeps all of it.
    form.MemoEditor()->setText("<a href=\"a,b\">one</a>\n<a>\"two\"</a>\n\n");
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QVERIFY2(b.prompt.errors.isEmpty(), qPrintable(b.prompt.errors.join("; ")));
    QCOMPARE(b.blocks.size(), size_t(1));
    // Bottom of Body is stored as "bb".
    QCOMPARE(ParamValue(b.blocks[0], "POSITION"), std::string("bb"));
    QCOMPARE(ParamValue(b.blocks[0], "PRIORITY"), std::string("5"));
    // UnpackLines turns the packed CODE back into lines: each "\n" comes back as "\r\n" and the
    // trailing empty line is kept.
    QCOMPARE(UnpackLines(ParamValue(b.blocks[0], "CODE")),
             std::string("<a href=\"a,b\">one</a>\r\n<a>\"two\"</a>\r\n\r\n"));
    // In the page the code goes just before "</body>", between start and end markers that carry
    // key, priority and position ("nav 5 bb"). The code's trailing line breaks do not reach the
    // page, and no break follows the start marker.
    QCOMPARE(ReadAll(page),
             QByteArray("<html><body>\r\n<p>x</p>\r\n"
                        "<!-- JS-TAVRIK-DIRECTIVE-START: nav 5 bb -->"
                        "<a href=\"a,b\">one</a>\r\n<a>\"two\"</a>"
                        "<!-- JS-TAVRIK-DIRECTIVE-END: nav 5 bb --></body></html>\r\n"));
}

// Every Add puts one row in the list and empties the content field. OK then runs one block per
// row, in list order.
void WebsitesDialogsTest::metaTagsRunsOncePerRow() {
    Bench b;
    // META.txt lists the names offered in the combo, and its first line becomes the default.
    WriteFile(b.sandbox.DataFile("META.txt"), "keywords\r\ndescription\r\n");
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
    // Column 2 of a row holds the meta type.
    QCOMPARE(form.ListMetaTags()->topLevelItem(1)->text(2), QString("HTTP-EQUIV"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(b.blocks.size(), size_t(2));
    QCOMPARE(ParamValue(b.blocks[0], "NAME"), std::string("keywords"));
    QCOMPARE(ParamValue(b.blocks[0], "METATYPE"), std::string("NAME"));
    QCOMPARE(ParamValue(b.blocks[1], "NAME"), std::string("refresh"));
    QCOMPARE(ParamValue(b.blocks[1], "METATYPE"), std::string("HTTP-EQUIV"));
    QCOMPARE(ParamValue(b.blocks[1], "_DESCRIPTION"), std::string("Meta Tags"));
    const QByteArray text = ReadAll(page);
    // The existing tag is found although the page spells "Keywords" with a capital and has extra
    // spaces. The rewritten tag keeps the page's name, takes the new content and writes the
    // attribute as NAME.
    QVERIFY2(text.contains("<meta NAME=\"Keywords\" content=\"boats, harbors\">"),
             text.constData());
    // No refresh tag existed, so a new one is written with a lowercase http-equiv attribute.
    QVERIFY2(text.contains("<meta http-equiv=\"refresh\" content=\"5\">"), text.constData());
}

// A failing run ends the step: the dialog stays open, the rows that ran leave the list and the
// rows after the failing one do not run.
void WebsitesDialogsTest::metaTagsStopsAtTheFailingRow() {
    Bench b;
    b.AddPage("m.htm", "<head></head>\r\n");
    // This runner records each block and throws for the row whose VALUE is "bad" instead of
    // running the core, so no page is changed.
    b.context.runOperation = [&b](const Operation&, const std::string& block) {
        b.blocks.push_back(block);
        if (ParamValue(block, "VALUE") == "bad") throw TavrikError("m.htm: cannot be written");
    };
    TFormMetaTags form(b.context, &b.window);
    ShowDialog(&form);
    // All three rows use the same name, and the list keeps each of them.
    for (const char* value : {"good", "bad", "later"}) {
        form.ComboName()->setEditText("keywords");
        form.EditContent()->setText(value);
        form.ButtonAdd()->click();
    }
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    QVERIFY(form.isVisible());
    // Only "good" and "bad" ran; "later" never reached the runner.
    QCOMPARE(b.blocks.size(), size_t(2));
    QCOMPARE(b.prompt.errors, QStringList{"m.htm: cannot be written"});
    // "good" left the list, so the failing row is now first, with its content in column 1, and
    // "later" follows it.
    QCOMPARE(form.ListMetaTags()->topLevelItemCount(), 2);
    QCOMPARE(form.ListMetaTags()->topLevelItem(0)->text(1), QString("bad"));
}

// Remove drops only the current row and does nothing without one. Hiding and showing again empties
// the list, and OK on an empty list builds no block.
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
    // Column 0 holds the name.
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

// Both checkboxes start checked. Unchecking Height must clear the HEIGHT flag while WIDTH stays
// set. No page is queued, yet the block is still built.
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

// The run uses tag "img", attribute "alt", the first relation, the first action and the value
// "picture". An img without alt or with an empty alt gets alt="picture", while alt="kept" stays.
void WebsitesDialogsTest::conditionalReplaceGivesMissingAltTexts() {
    Bench b;
    WriteFile(b.sandbox.DataFile("HTML.txt"), "img\r\na\r\n");
    const QString page = b.AddPage(
        "c.htm", "<img src=\"a.gif\"> <img src=\"b.gif\" alt=\"\"> <img alt=\"kept\">\r\n");
    TFormConditionalReplace form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.ComboTag()->currentText(), QString("img"));
    // There are five relations, and the fourth action is "remove the attribute".
    QCOMPARE(form.ComboRelation()->count(), 5);
    QCOMPARE(form.ComboAction()->itemText(3), QString("remove the attribute"));
    // Only "remove the attribute" needs no value.
    form.ComboAction()->setCurrentIndex(3);
    QVERIFY(form.EditActionValue()->isHidden());
    form.ComboAction()->setCurrentIndex(4);
    QVERIFY(!form.EditActionValue()->isHidden());
    form.ComboAction()->setCurrentIndex(0);
    form.EditAttribute()->setText("alt");
    form.EditActionValue()->setText("picture");
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(b.blocks.size(), size_t(1));
    // Relation and action travel as their combo indexes, here "0".
    QCOMPARE(ParamValue(b.blocks[0], "RELATION"), std::string("0"));
    QCOMPARE(ParamValue(b.blocks[0], "ACTION"), std::string("0"));
    // A missing alt is appended after src, and the empty alt is filled in place.
    QCOMPARE(ReadAll(page), QByteArray("<img src=\"a.gif\" alt=\"picture\"> "
                                       "<img src=\"b.gif\" alt=\"picture\"> "
                                       "<img alt=\"kept\">\r\n"));
}

// The stylesheet link is built once with "?" for its href. The run then fills in, for each page, a
// path relative to that page.
void WebsitesDialogsTest::stylesheetIntelliReferencePerPageDepth() {
    Bench b;
    // The folders must exist before AddPage can write one/two/deep.htm.
    QVERIFY(QDir(b.sandbox.FilesFolder()).mkpath("one/two"));
    WriteAll(b.Path("site.css"), "p {}\r\n");
    const QString top = b.AddPage("top.htm", "<head></head>\r\n");
    const QString deep = b.AddPage("one/two/deep.htm", "<head></head>\r\n");
    TFormAddStylesheetLink form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.EditType()->text(), QString("text/css"));
    // IntelliReference stays disabled until the location names an existing file.
    QVERIFY(!form.CheckUseIntelliReference()->isEnabled());
    form.EditLocation()->setText(b.Path("site.css"));
    QVERIFY(form.CheckUseIntelliReference()->isEnabled());
    form.CheckUseIntelliReference()->setChecked(true);
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(ParamValue(b.blocks.at(0), "NEWSTYLE"),
             std::string("<style href=\"?\" type=\"text/css\">"));
    // The link goes right after "<head>" and is followed by CRLF. top.htm sits beside site.css, so
    // its href is just "site.css". deep.htm, two folders down, gets "../../site.css".
    QCOMPARE(ReadAll(top), QByteArray("<head><style href=\"site.css\" type=\"text/css\">\r\n"
                                      "</head>\r\n"));
    QCOMPARE(ReadAll(deep), QByteArray("<head><style href=\"../../site.css\" type=\"text/css\">\r\n"
                                       "</head>\r\n"));
    // A location that is no file turns IntelliReference off again.
    form.EditLocation()->setText(b.Path("gone.css"));
    QVERIFY(!form.CheckUseIntelliReference()->isEnabled());
    QVERIFY(!form.CheckUseIntelliReference()->isChecked());
}

// The tag box and the fields are kept in step both ways: fields rebuild the tag, and typing the
// tag fills the fields.
void WebsitesDialogsTest::bodyTagFieldsAndTagStayInStep() {
    Bench b;
    const QString page = b.AddPage("b.htm", "<html><body onload=\"go()\">x</body></html>\r\n");
    TFormBodyTag form(b.context, &b.window);
    ShowDialog(&form);
    // The dialog starts from an empty "<body>", not from the page's own tag.
    QCOMPARE(form.EditBodyTag()->text(), QString("<body>"));
    QVERIFY(!form.CheckUseIntelliReference()->isEnabled());

    form.ColourButton(BodyField::BgColor)->PickColour(QColor(255, 0, 0));
    // A picked colour lands in its field as uppercase hex: red 255,0,0 gives "#FF0000".
    QCOMPARE(form.Field(BodyField::BgColor)->text(), QString("#FF0000"));
    form.Field(BodyField::TopMargin)->setText("0");
    // The tag lists its attributes lowercased and quoted, in the form's order.
    QCOMPARE(form.EditBodyTag()->text(), QString("<body bgcolor=\"#FF0000\" topmargin=\"0\">"));

    // Typing the tag reads it back: known attributes fill their fields, others disappear.
    form.EditBodyTag()->setFocus();
    form.EditBodyTag()->selectAll();
    // The typed text replaces the selected tag and uppercase names are accepted. onload has no
    // field and is dropped, and bgcolor empties because it is absent.
    QTest::keyClicks(form.EditBodyTag(), "<BODY TEXT=\"navy\" onload=\"x\">");
    QCOMPARE(form.Field(BodyField::Text)->text(), QString("navy"));
    QCOMPARE(form.Field(BodyField::BgColor)->text(), QString());
    QCOMPARE(form.EditBodyTag()->text(), QString("<body text=\"navy\">"));

    // A real image file turns IntelliReference on; the tag then carries "?".
    WriteAll(b.Path("bg.gif"), "GIF89a");
    form.Field(BodyField::Background)->setText(b.Path("bg.gif"));
    QVERIFY(form.CheckUseIntelliReference()->isEnabled());
    form.CheckUseIntelliReference()->click();
    // background comes before text, whatever order they were set in.
    QCOMPARE(form.EditBodyTag()->text(), QString("<body background=\"?\" text=\"navy\">"));
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QCOMPARE(b.blocks.size(), size_t(1));
    QCOMPARE(ParamValue(b.blocks[0], "INTELLIREFERENCE"), std::string("1"));
    // The run replaces the whole body tag, dropping onload="go()". It swaps "?" for the path
    // relative to b.htm, here "bg.gif".
    QCOMPARE(ReadAll(page),
             QByteArray("<html><body background=\"bg.gif\" text=\"navy\">x</body></html>\r\n"));
}

// Actions that change every page ask first. Answering no records the question but builds no block
// and leaves the page alone; answering yes runs.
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
    // Only tag names change case, "<script>" included; the text "a", "x" and "b" stays lowercase.
    QCOMPARE(ReadAll(page), QByteArray("<P>a<SCRIPT>x</SCRIPT>b</P>\r\n"));
}

// Walks the toolbar list, where a null entry stands for a separator. Every other action's data
// must name a command in the operations table that belongs to Websites mode, is available and has
// a tooltip.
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
    // The toolbar must hold exactly six separators.
    QCOMPARE(separators, 6);
    // Every Websites row has its button.
    QCOMPARE(commands.size(), Operations().RowsOfMode(FileMode::Websites).size());
}

// QTEST_MAIN supplies main(), creates the application object and runs every slot. The .moc include
// after it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WebsitesDialogsTest)
#include "WebsitesDialogsTest.moc"
