// The web editor page: caption rule, load and save, find, insert image and printing.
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
#include "html/TFormBodyTag.h"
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

// With no file the caption is " Web Editor". Opening adds " - index.html", the first edit adds "
// (modified)" and saving drops it again. captionChanged fires once for each of these three
// changes, no more.
void WebEditorPageTest::captionFollowsFileAndChanges() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    WriteAll(path, "<html>\r\n</html>\r\n");
    TWebEditorPage page(&prompt);
    QStringList captions;
    connect(&page, &TWebEditorPage::captionChanged, [&](const QString& c) { captions << c; });
    QCOMPARE(page.Caption(), QString(" Web Editor"));
    QVERIFY(page.OpenFile(path));
    QCOMPARE(page.Caption(), QString(" Web Editor - index.html"));
    QVERIFY(!page.IsModified());

    page.Editor()->setFocus();
    // A real key press through the focused editor goes through the normal input path, which is
    // what marks the page modified.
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

// The UTF-8 file has a bare LF and no final line end; saving rewrites each line end as CRLF and
// adds one at the end. The second file's lone high byte is not valid UTF-8, so it must be written
// back as that same single byte.
void WebEditorPageTest::saveWritesCrLfLinesAndKeepsUntouchedBytes() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("u.htm");
    WriteAll(utf8, "caf\xc3\xa9\nline two");
    const QString latin = dir.filePath("l.htm");
    WriteAll(latin, "caf\xe9\r\nx\r\n");
    TWebEditorPage page(&prompt);

    QVERIFY(page.OpenFile(utf8));
    QCOMPARE(page.Editor()->text(), QString::fromUtf8("caf\xc3\xa9\nline two"));
    QVERIFY(page.Save());
    QCOMPARE(ReadAll(utf8), QByteArray("caf\xc3\xa9\r\nline two\r\n"));

    // A file that is not UTF-8 goes back in its own single-byte form.
    QVERIFY(page.OpenFile(latin));
    page.Editor()->append("y");
    QVERIFY(page.Save());
    // append puts "y" after the existing final CRLF, and saving ends that new line with CRLF too.
    QCOMPARE(ReadAll(latin), QByteArray("caf\xe9\r\nx\r\ny\r\n"));
    QVERIFY(prompt.errors.isEmpty());
}

void WebEditorPageTest::unreadableFileKeepsTheText() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.htm");
    WriteAll(path, "keep me\r\n");
    TWebEditorPage page(&prompt);
    QVERIFY(page.OpenFile(path));
    // A failed open reports one error naming the file, and it leaves both the current file and the
    // editor text as they were.
    QVERIFY(!page.OpenFile(dir.filePath("gone.htm")));
    QCOMPARE(prompt.errors.size(), 1);
    QVERIFY(prompt.errors[0].contains("gone.htm"));
    QCOMPARE(page.CurrentFile(), path);
    QCOMPARE(page.Editor()->text(), QString("keep me\r\n"));

    // A file with NUL bytes is not text: it is refused, not shown cut short and saved so.
    const QString binary = dir.filePath("b.htm");
    // The length is passed explicitly because the literal holds a NUL; without it the QByteArray
    // would stop at "ab".
    WriteAll(binary, QByteArray("ab\0cd\r\n", 7));
    QVERIFY(!page.OpenFile(binary));
    QVERIFY(prompt.errors.last().contains("NUL"));
    QCOMPARE(page.CurrentFile(), path);
    prompt.errors.clear();

    // A save that cannot write is reported and the text stays modified.
    page.Editor()->append("more");
    // The folder does not exist, so the write fails. The page stays modified and the original file
    // keeps its bytes.
    QVERIFY(!page.SaveAs(dir.filePath("no/such/folder/a.htm")));
    QCOMPARE(prompt.errors.size(), 1);
    QVERIFY(page.IsModified());
    QCOMPARE(ReadAll(path), QByteArray("keep me\r\n"));
}

// Without changes CanLeave asks nothing. With changes it asks once. CanLeave returns true for both
// answers; only a yes answer saves, writing the appended line with CRLF and clearing the modified
// state.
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
    QVERIFY(page.CanLeave());
    QCOMPARE(prompt.questions.size(), 1);
    QCOMPARE(ReadAll(path), QByteArray("one\r\n"));

    prompt.answer = true;
    QVERIFY(page.CanLeave());
    QCOMPARE(ReadAll(path), QByteArray("one\r\ntwo\r\n"));
    QVERIFY(!page.IsModified());
}

// In "Cat cat CAT" the matches start at columns 0, 4 and 8. Down without case finds 0, then 4
// beyond that match; the case-sensitive "CAT" then skips to 8. Up from the start finds nothing and
// shows "Text not found" as information, not as an error.
void WebEditorPageTest::findDownUpAndNotFound() {
    FakePrompt prompt;
    TWebEditorPage page(&prompt);
    page.Editor()->setText("Cat cat CAT");
    page.Editor()->setCursorPosition(0, 0);
    TFormFind* find = page.FindDialog();

    // Prepare leaves the form case-insensitive and searching down, as the next two checks show.
    find->Prepare("cat");
    QVERIFY(!find->CheckCaseSensitive()->isChecked());
    QVERIFY(find->RadioDown()->isChecked());
    QVERIFY(find->Search(page.Editor(), &prompt));
    QCOMPARE(page.Editor()->selectedText(), QString("Cat"));
    // The next search continues beyond the match.
    QVERIFY(find->Search(page.Editor(), &prompt));
    int line, from, lineTo, to;
    page.Editor()->getSelection(&line, &from, &lineTo, &to);
    QCOMPARE(from, 4);

    find->CheckCaseSensitive()->setChecked(true);
    find->EditFind()->setText("CAT");
    QVERIFY(find->Search(page.Editor(), &prompt));
    page.Editor()->getSelection(&line, &from, &lineTo, &to);
    QCOMPARE(from, 8);

    // Upwards from the top there is nothing.
    page.Editor()->setCursorPosition(0, 0);
    // Prepare runs before RadioUp is set, so the direction chosen afterwards is the one the search
    // uses.
    find->Prepare("cat");
    find->RadioUp()->setChecked(true);
    QVERIFY(!find->Search(page.Editor(), &prompt));
    QCOMPARE(prompt.infos, QStringList{"Text not found"});
}

// Empty width or height leaves that attribute out, and an empty border drops the border attribute.
// The default border "0" is still written. alt is always written, even when it is empty.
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

void WebEditorPageTest::insertImageTag() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, border);
    QFETCH(QString, alt);
    QFETCH(QString, expected);
    FakePrompt prompt;
    TWebEditorPage page(&prompt);
    TFormInsertImage* form = page.InsertImageDialog();
    // "stale" is set first to show that Prepare empties the width and resets the border to "0".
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
    // Columns 3 to 6 of "<p>OLD</p>" cover exactly "OLD", so the tag must land between the p tags.
    page.Editor()->setSelection(0, 3, 0, 6);
    page.InsertTag(form->Tag());
    QCOMPARE(page.Editor()->text(), "<p>" + expected + "</p>");
    QCOMPARE(page.Editor()->selectedText(), expected);
}

void WebEditorPageTest::insertImageLocationIsRelativeToThePage() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("site/pages"));
    QVERIFY(QDir(dir.path()).mkpath("site/img"));
    const QString page = dir.filePath("site/pages/a.html");
    // A 3 x 2 GIF: its header is enough for the size.
    const QString picture = dir.filePath("site/img/logo.gif");
    // Per the GIF format, width 3 and height 2 follow the six-byte signature as 16-bit
    // little-endian values. The explicit length of 13 keeps the zero bytes.
    WriteAll(picture, QByteArray("GIF89a\x03\x00\x02\x00\x00\x00\x00", 13));
    TFormInsertImage form;
    form.Prepare(page);
    form.ChoosePicture(picture);
    // The picture in site/img seen from site/pages/a.html gives ../img/logo.gif.
    QCOMPARE(form.EditLocation()->text(), QString("../img/logo.gif"));
    QCOMPARE(form.EditWidth()->text(), QString("3"));
    QCOMPARE(form.EditHeight()->text(), QString("2"));
    // No page loaded: the picture's full path.
    form.Prepare(QString());
    form.ChoosePicture(picture);
    QCOMPARE(form.EditLocation()->text(), picture);
}

// WebsitesMode passes its page's caption on: opening emits one caption. Word wrap starts off, and
// SetWordWrap(true) sets the editor's wrap mode to WrapWord.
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
    QVERIFY(!mode.WordWrap());
    mode.SetWordWrap(true);
    QVERIFY(mode.WordWrap());
    QCOMPARE(mode.WebEditor()->Editor()->wrapMode(), QsciScintilla::WrapWord);
    QVERIFY(mode.CanLeave());
}

void WebEditorPageTest::printsWithTheCaptionAsHeader() {
    FakePrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    WriteAll(path, "<html>\r\n<body>text</body>\r\n</html>\r\n");
    TWebEditorPage page(&prompt);
    QVERIFY(page.OpenFile(path));
    page.Editor()->append("<p>more</p>");
    // The appended line marks the page modified, so the print header carries " (modified)" as the
    // caption does.
    QCOMPARE(page.Printing()->HeaderText(), QString(" Web Editor - index.html (modified)"));

    std::unique_ptr<QsciPrinter> printer = page.Printing()->MakePrinter();
    const QString pdf = dir.filePath("out.pdf");
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    QVERIFY(printer->printRange(page.Editor()));
    // The printer is released before the file is read back and checked for the PDF signature.
    printer.reset();
    QVERIFY(ReadAll(pdf).startsWith("%PDF"));

    // The preview window opens and closes without trouble.
    QTimer closer;
    // Every 50 ms the timer closes whatever modal widget is active, so the modal Preview returns
    // instead of waiting for a user.
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    closer.start(50);
    page.Printing()->Preview(&page);
}

// QTEST_MAIN creates the application and runs each private slot, feeding insertImageTag once per
// row of insertImageTag_data.
QTEST_MAIN(WebEditorPageTest)
#include "WebEditorPageTest.moc"
