// The audio editor page: its captions, the play button, the tags it shows, and the Audio mode
// end to end in the main window (edit through both dialogs, see the values, undo).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

#include "../shell/FakePrompt.h"
#include "AudioTestFiles.h"
#include "TestFiles.h"
#include "audio/TAudioEditorPage.h"
#include "audio/TFormEditOggVorbisComments.h"
#include "audio/TFormID3Tag.h"
#include "shell/OperationDialogs.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"
#include "support/RowOfName.h"

using namespace tavrik;
using namespace tavrik::test;

namespace {

// The Ogg page's rows as "NAME=value".
QStringList OggRows(const TAudioEditorPage& page) {
    // Joins column 0 and column 1 with "=", so a comment with no name comes out as "=value", as in
    // the "no equals sign" row below.
    QStringList rows;
    for (int i = 0; i < page.OggComments()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = page.OggComments()->topLevelItem(i);
        rows << item->text(0) + "=" + item->text(1);
    }
    return rows;
}

// The caption of the tab now showing, which the tests compare with "Ogg" or "MP3".
QString FrontPage(const TAudioEditorPage& page) {
    return page.Pages()->tabText(page.Pages()->currentIndex());
}

}  // namespace

// Each private slot is run once by QTest; showsTheFilesTags runs once per row added in
// showsTheFilesTags_data.
class AudioEditorPageTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAndPlay();
    void showsTheFilesTags_data();
    void showsTheFilesTags();
    void audioModeEndToEnd();
};

void AudioEditorPageTest::captionsAndPlay() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp3");
    QVERIFY(WriteBytes(a, Mp3Audio(200)));
    TAudioEditorPage page;
    // The spies are attached before any file is opened, so every caption the page announces is
    // counted.
    QSignalSpy captions(&page, &TEditorPage::captionChanged);
    QSignalSpy plays(&page, &TAudioEditorPage::playRequested);
    QCOMPARE(page.ButtonPlay()->text(), QString("Play in Default Player"));
    QCOMPARE(page.Pages()->tabText(0), QString("Ogg"));
    QCOMPARE(page.Pages()->tabText(1), QString("MP3"));

    // No file yet: the mode's caption has no name and playing opens nothing.
    QCOMPARE(page.Caption(), QString(" Audio Editor"));
    QTest::mouseClick(page.ButtonPlay(), Qt::LeftButton);
    QCOMPARE(plays.count(), 0);
    // A file that does not exist is refused and announces no caption, which the empty spy on the
    // next line checks.
    QVERIFY(!page.OpenFile(dir.filePath("gone.mp3")));
    QVERIFY(captions.isEmpty());

    // A selection names the file without a leading space; the mode's caption has one.
    QVERIFY(page.OpenFile(a));
    // takeLast gives the caption announced by this OpenFile; it has no leading space, while
    // Caption() on the next line has one.
    QCOMPARE(captions.takeLast().at(0).toString(), QString("Audio Editor - a.mp3"));
    QCOMPARE(page.Caption(), QString(" Audio Editor - a.mp3"));
    QCOMPARE(page.CurrentFile(), a);
    QTest::mouseClick(page.ButtonPlay(), Qt::LeftButton);
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays.at(0).at(0).toString(), a);
}

// Each row gives a file's bytes and what both pages should show for it, so every file is checked
// against the MP3 page and the Ogg page together.
void AudioEditorPageTest::showsTheFilesTags_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("front");    // the page brought to the front
    QTest::addColumn<QStringList>("mp3");  // "Field=value" on the MP3 page
    QTest::addColumn<QString>("mp3Note");
    QTest::addColumn<QStringList>("ogg");  // rows of the Ogg page
    QTest::addColumn<QString>("oggNote");  // its note, or the start of it

    // The tag is appended after these bytes, so it fills the last 128 bytes of the file.
    const QByteArray audio = Mp3Audio(300);
    // Genre 85 is shown as a name followed by its number in brackets.
    QTest::newRow("tagged MP3") << audio + Id3Tag("Song", "The Band", "Live", "2004", "ripped", 85)
                                << "MP3"
                                << QStringList{"Title=Song", "Artist=The Band", "Album=Live",
                                               "Year=2004",  "Comment=ripped",  "Genre=Bebob (85)"}
                                << "ID3v1 tag:" << QStringList()
                                << "This file is no Ogg Vorbis file.";
    // The byte 0xe9 must come out as "é", so the tag is read as Latin-1; genre 255 is shown as the
    // bare number. Only the listed fields are checked.
    QTest::newRow("Latin-1 tag, genre outside the list")
        << audio + Id3Tag("T", "Caf\xe9", "", "", "", 255) << "MP3"
        << QStringList{"Artist=Caf\u00e9", "Genre=255"} << "ID3v1 tag:" << QStringList()
        << "This file is no Ogg Vorbis file.";
    // With no tag the fields are still there but empty, and the note changes.
    QTest::newRow("MP3 without a tag")
        << audio << "MP3" << QStringList{"Title=", "Artist="} << "This file has no ID3v1 tag."
        << QStringList() << "This file is no Ogg Vorbis file.";
    // Names keep the case they were written in; the comment without "=" is shown with an empty
    // name.
    QTest::newRow("Ogg Vorbis with comments")
        << OggTone({"TITLE=Intro", "artist=Caf\u00e9", "no equals sign"}) << "Ogg"
        << QStringList{"Artist="} << "This file has no ID3v1 tag."
        << QStringList{"TITLE=Intro", "artist=Caf\u00e9", "=no equals sign"} << "Vorbis comments:";
    // "OggS" followed by 200 'x' bytes brings the Ogg page to the front but cannot be read; only
    // the start of the note is given, because the check uses startsWith.
    QTest::newRow("damaged Ogg") << QByteArray("OggS") + QByteArray(200, 'x') << "Ogg"
                                 << QStringList() << "This file has no ID3v1 tag." << QStringList()
                                 << "Cannot open ";
}

void AudioEditorPageTest::showsTheFilesTags() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, front);
    QFETCH(QStringList, mp3);
    QFETCH(QString, mp3Note);
    QFETCH(QStringList, ogg);
    QFETCH(QString, oggNote);
    QTemporaryDir dir;
    // The name has no extension, so which page comes to the front follows from the bytes written.
    const QString path = dir.filePath("track");
    QVERIFY(WriteBytes(path, bytes));
    TAudioEditorPage page;
    QVERIFY(page.OpenFile(path));
    QCOMPARE(FrontPage(page), front);
    for (const QString& field : mp3) {
        // section('=', 0, 0) is the field name; section('=', 1) is everything after the first "=",
        // so "Genre=Bebob (85)" looks up "Genre" and expects "Bebob (85)".
        QCOMPARE(page.Mp3Field(field.section('=', 0, 0)), field.section('=', 1));
    }
    QCOMPARE(page.Mp3Note(), mp3Note);
    QCOMPARE(OggRows(page), ogg);
    // On failure, the note actually shown is printed.
    QVERIFY2(page.OggNote().startsWith(oggNote), qPrintable(page.OggNote()));
    // Showing never changes the file.
    QCOMPARE(FileBytes(path), bytes);
}

void AudioEditorPageTest::audioModeEndToEnd() {
    DesktopSandbox sandbox;
    // Filter lists are written into the sandbox's program folder before the window is made; the
    // audio list matches *.mp3 and *.ogg, the two files written below.
    WriteFile(sandbox.program / "imagefilters.txt", "Pictures=*.png,*.jpg\r\n");
    WriteFile(sandbox.program / "audiofilters.txt", "Audio Files=*.mp3,*.ogg\r\nAll Files=*\r\n");
    WriteFile(sandbox.program / "webfilters.txt", "Web Pages=*.htm,*.html\r\n");
    WriteFile(sandbox.program / "genericfilters.txt", "All Files=*\r\n");
    const QString folder = QString::fromStdString(sandbox.files.Path());
    const QString mp3 = sandbox.FilePath("a.mp3");
    const QString ogg = sandbox.FilePath("song.ogg");
    // The "before" bytes are kept so that undo can be checked byte for byte at the end.
    const QByteArray mp3Before = Mp3Audio(500) + Id3Tag("Song", "Old", "", "", "", 17);
    const QByteArray oggBefore = OggTone({"TITLE=Old title", "ARTIST=Old"});
    QVERIFY(WriteBytes(mp3, mp3Before));
    QVERIFY(WriteBytes(ogg, oggBefore));

    FakePrompt prompt;
    TFormMain window(&prompt);
    QList<QUrl> opened;
    // Play requests land in this list instead of a real player; returning true reports the URL as
    // opened.
    window.SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QVERIFY(window.Modes().Request(FileMode::Audio));
    QCOMPARE(window.EditorCaptionText(), QString(" Audio Editor"));
    auto* page = qobject_cast<TAudioEditorPage*>(window.EditorPage(FileMode::Audio));
    QVERIFY(page);
    // With no file selected yet, Play opens nothing.
    QTest::mouseClick(page->ButtonPlay(), Qt::LeftButton);
    QVERIFY(opened.isEmpty());

    window.SelectFolder(folder);
    auto row = [&](const QString& name) { return RowOfName(window, name); };
    // Selecting a row opens the file in the page; the announced caption has no leading space.
    window.FileList()->SelectRow(row("a.mp3"));
    QCOMPARE(window.EditorCaptionText(), QString("Audio Editor - a.mp3"));
    QCOMPARE(page->Mp3Field("Artist"), QString("Old"));
    QTest::mouseClick(page->ButtonPlay(), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(mp3)});

    // The current file survives a visit to another mode.
    QVERIFY(window.Modes().Request(FileMode::Images));
    QVERIFY(window.Modes().Request(FileMode::Audio));
    // Caption() after the mode switch has the leading space and still names a.mp3.
    QCOMPARE(window.EditorCaptionText(), QString(" Audio Editor - a.mp3"));

    // Each button opens its dialog once a file is ticked; the page shows the new values.
    auto tick = [&](const QString& name, bool on) {
        auto* model = window.FileList()->Model();
        model->setData(model->index(row(name), 0), on ? Qt::Checked : Qt::Unchecked,
                       Qt::CheckStateRole);
    };
    QAction* editId3 = window.OperationAction("edit-id3-tags");
    QAction* editOgg = window.OperationAction("edit-ogg-comments");
    // The ID3 action stays disabled until a file is ticked.
    QVERIFY(editId3 && !editId3->isEnabled());
    tick("a.mp3", true);
    QVERIFY(editId3->isEnabled() && !editId3->toolTip().contains("not yet"));
    QVERIFY(editOgg->isEnabled() && !editOgg->toolTip().contains("not yet"));
    window.FileList()->SelectRow(row("a.mp3"));
    // OK applies the typed artist; the error list stays empty, and the page, still on a.mp3, reads
    // the new value.
    auto* id3 = window.Dialogs().Get<TFormID3Tag>();
    id3->show();
    QTest::keyClicks(id3->EditArtist(), "New Band");
    QTest::mouseClick(id3->ButtonOK(), Qt::LeftButton);
    QVERIFY2(prompt.errors.isEmpty(), qPrintable(prompt.errors.join('\n')));
    QCOMPARE(page->Mp3Field("Artist"), QString("New Band"));

    // The MP3 is unticked, so only song.ogg is ticked when the Ogg dialog runs.
    tick("a.mp3", false);
    tick("song.ogg", true);
    window.FileList()->SelectRow(row("song.ogg"));
    QCOMPARE(window.EditorCaptionText(), QString("Audio Editor - song.ogg"));
    auto* oggForm = window.Dialogs().Get<TFormEditOggVorbisComments>();
    oggForm->show();
    // Field 0 is the first comment's value, which is why TITLE changes below while ARTIST stays.
    oggForm->TypeField(0, "New title");
    QTest::mouseClick(oggForm->ButtonOK(), Qt::LeftButton);
    QVERIFY2(prompt.errors.isEmpty(), qPrintable(prompt.errors.join('\n')));
    // Only the first two rows are compared.
    QCOMPARE(OggRows(*page).mid(0, 2), (QStringList{"TITLE=New title", "ARTIST=Old"}));
    QCOMPARE(FrontPage(*page), QString("Ogg"));

    // Undo puts each file back in turn, and the page shows the file as it was.
    window.ActionUndo()->trigger();
    QCOMPARE(FileBytes(ogg), oggBefore);
    // The page, still showing song.ogg, shows its restored comments.
    QCOMPARE(OggRows(*page), (QStringList{"TITLE=Old title", "ARTIST=Old"}));
    window.ActionUndo()->trigger();
    QCOMPARE(FileBytes(mp3), mp3Before);
}

// Builds the application and runs the slots; the moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(AudioEditorPageTest)
#include "AudioEditorPageTest.moc"
