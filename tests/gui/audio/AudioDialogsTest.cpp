// Audio dialogs: what each shows when opened, the block its OK builds, and a run over real files.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "audio/TFormEditOggVorbisComments.h"
#include "audio/TFormID3Tag.h"
#include "engine/Queue.h"

#include "../web/WebTestSupport.h"
#include "AudioTestFiles.h"

using namespace tavrik;
using namespace tavrik::test;

namespace {

// The block as "KEY=value" lines, without the line ends.
QStringList Lines(const std::string& block) {
    // The block ends with a line end, so the split gives a trailing empty string that is dropped.
    // For example "A=1\r\nB=2\r\n" becomes ["A=1", "B=2"], and an empty block gives an empty list.
    QStringList lines = QString::fromStdString(block).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Lines of `base` with the ones of the same keys in `changes` put in their place.
QStringList WithLines(QStringList base, const QStringList& changes) {
    // Each change replaces every base line with the same key. A change whose key is not in `base`
    // is dropped, so the result always keeps the length and order of `base`.
    for (const QString& change : changes) {
        // The key keeps its '=' so that "ARTIST=" does not match "ARTIST_VALUE=…". For example
        // "ARTIST_VALUE=The Band" gives the key "ARTIST_VALUE=".
        const QString key = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString& line : base) {
            if (line.startsWith(key)) line = change;
        }
    }
    return base;
}

// Chooses a genre as the user does (so the choice ticks its box).
void ChooseGenre(QComboBox* combo, const QString& name) {
    // A name not in the list fails the test here: QVERIFY2 returns from this function before any
    // index is set.
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, since Qt sends that signal only on user
    // interaction. Emitting it by hand runs the dialog's handler, which is what ticks the genre
    // box.
    emit combo->activated(index);
}

// The first three lines of every ID3 block, ahead of the field lines.
const QStringList kId3Reserved = {"_DESCRIPTION=Change ID3 Tags", "_PROGRESS=Changing ID3 tags...",
                                  "_DONE=Done changing ID3 tags."};
// The field lines of a dialog OK'd with nothing typed or chosen. id3Block rows replace entries
// here by key to get their expected block.
const QStringList kId3Untouched = {
    "ARTIST=0",    "ARTIST_VALUE=", "ALBUM=0",       "ALBUM_VALUE=", "YEAR=0",
    "YEAR_VALUE=", "GENRE=0",       "GENRE_VALUE=0", "COMMENT=0",    "COMMENT_VALUE="};
const QStringList kOggReserved = {"_DESCRIPTION=Edit Ogg Vorbis Comments",
                                  "_PROGRESS=Changing Ogg Vorbis comments...",
                                  "_DONE=Done changing Ogg Vorbis comments."};
// The standard fields in block order. A row number given to TypeField or CheckField is a position
// here, so row 3 is TRACK and row 5 is GENRE.
const QStringList kOggKeys = {"TITLE", "ARTIST", "ALBUM", "TRACK", "DATE", "GENRE", "COMMENT"};

}  // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class AudioDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void id3ResetsOnEveryShow();
    void id3Block_data();
    void id3Block();
    void id3RunEditsEveryQueuedFile();
    void oggResetsOnEveryShow();
    void oggBlock_data();
    void oggBlock();
    void oggCustomListAddAndRemove();
    void oggRunKeepsTheAudioAndReportsANonOggFile();
};

void AudioDialogsTest::id3ResetsOnEveryShow() {
    Bench b;
    TFormID3Tag form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.windowTitle(), QString("Edit ID3 Tags"));
    // The list index and the genre number part at Bebob: it sits at index 84 but carries 85 as its
    // item data. Swing, at index 83, is genre 83 (see the id3Block rows).
    QCOMPARE(form.ComboGenre()->count(), 115);
    QVERIFY(!form.ComboGenre()->isEditable());
    QCOMPARE(form.ComboGenre()->itemText(83), QString("Swing"));
    QCOMPARE(form.ComboGenre()->itemText(84), QString("Bebob"));
    QCOMPARE(form.ComboGenre()->itemData(84).toInt(), 85);

    // Typing and a genre choice before Cancel give the second show something to clear. Cancel
    // itself must build no block.
    QTest::keyClicks(form.EditArtist(), "x");
    QTest::keyClicks(form.EditComment(), "y");
    ChooseGenre(form.ComboGenre(), "Jazz");
    QTest::mouseClick(form.ButtonCancel(), Qt::LeftButton);
    QVERIFY(b.blocks.empty());

    // The reopened dialog must be back to its first state: no box ticked, every edit empty, the
    // genre back to Blues and focus on the artist box.
    ShowDialog(&form);
    for (QCheckBox* box : {form.CheckArtist(), form.CheckAlbum(), form.CheckYear(),
                           form.CheckGenre(), form.CheckComment()}) {
        QVERIFY2(!box->isChecked(), qPrintable(box->text()));
    }
    for (QLineEdit* edit :
         {form.EditArtist(), form.EditAlbum(), form.EditYear(), form.EditComment()})
        QVERIFY(edit->text().isEmpty());
    QCOMPARE(form.ComboGenre()->currentText(), QString("Blues"));
    QCOMPARE(form.focusWidget(), form.CheckArtist());
}

void AudioDialogsTest::id3Block_data() {
    QTest::addColumn<QStringList>("typed");    // "Field:text" typed into its edit
    QTest::addColumn<QString>("genre");        // chosen from the list, or empty
    QTest::addColumn<QStringList>("untick");   // boxes unticked after typing
    QTest::addColumn<QStringList>("changed");  // lines that differ from an untouched dialog

    // In each row, `changed` holds only the lines that differ from kId3Untouched. id3Block puts
    // them in place by key.
    QTest::newRow("untouched") << QStringList() << "" << QStringList() << QStringList();
    QTest::newRow("typing ticks the box")
        << QStringList{"Artist:The Band", "Year:20045"} << "" << QStringList()
        << QStringList{"ARTIST=1", "ARTIST_VALUE=The Band", "YEAR=1", "YEAR_VALUE=20045"};
    // The box is ticked by typing and then unticked, so the flag stays ALBUM=0, while the typed
    // text still appears in ALBUM_VALUE.
    QTest::newRow("unticked field keeps its text out of the tag")
        << QStringList{"Album:Live"} << "" << QStringList{"Album"}
        << QStringList{"ALBUM_VALUE=Live"};
    QTest::newRow("Swing is 83") << QStringList() << "Swing" << QStringList()
                                 << QStringList{"GENRE=1", "GENRE_VALUE=83"};
    QTest::newRow("Bebob is 85 (84 has no name)")
        << QStringList() << "Bebob" << QStringList() << QStringList{"GENRE=1", "GENRE_VALUE=85"};
    QTest::newRow("Folklore is 115")
        << QStringList{"Comment:ripped"} << "Folklore" << QStringList()
        << QStringList{"GENRE=1", "GENRE_VALUE=115", "COMMENT=1", "COMMENT_VALUE=ripped"};
}

void AudioDialogsTest::id3Block() {
    QFETCH(QStringList, typed);
    QFETCH(QString, genre);
    QFETCH(QStringList, untick);
    QFETCH(QStringList, changed);
    Bench b;
    TFormID3Tag form(b.context, &b.window);
    ShowDialog(&form);
    // Any field name other than Artist, Album or Year falls through to the comment edit.
    auto edit = [&](const QString& field) -> QLineEdit* {
        if (field == "Artist") return form.EditArtist();
        if (field == "Album") return form.EditAlbum();
        if (field == "Year") return form.EditYear();
        return form.EditComment();
    };
    // section(':', 1) takes everything after the first colon, so typed text may itself hold
    // colons.
    for (const QString& t : typed) QTest::keyClicks(edit(t.section(':', 0, 0)), t.section(':', 1));
    if (!genre.isEmpty()) ChooseGenre(form.ComboGenre(), genre);
    // A box is matched by its object name with the first five characters dropped, so an `untick`
    // entry must equal that remainder, e.g. "Album".
    for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
        if (untick.contains(box->objectName().mid(5))) box->setChecked(false);
    }
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);
    // OK must send exactly one block (the reserved lines, then the fields) and hide the dialog.
    QCOMPARE(b.blocks.size(), size_t(1));
    QCOMPARE(Lines(b.blocks[0]), kId3Reserved + WithLines(kId3Untouched, changed));
    QVERIFY(!form.isVisible());
}

void AudioDialogsTest::id3RunEditsEveryQueuedFile() {
    Bench b;
    const QByteArray audio = Mp3Audio(400);
    const QString untagged = b.AddPage("song.mp3", audio);
    // The tagged file starts with genre 255 and old values in every field. Only artist and genre
    // are ticked below, so only those two may change.
    const QString tagged = b.AddPage(
        "old.mp3", audio + Id3Tag("Old title", "Old artist", "Old album", "1999", "old", 255));
    TFormID3Tag form(b.context, &b.window);
    ShowDialog(&form);
    QTest::keyClicks(form.EditArtist(), "The Band");
    ChooseGenre(form.ComboGenre(), "Bebob");
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    QVERIFY(b.prompt.errors.isEmpty());
    // A file without a tag gets one titled after its name; a tagged one keeps what is unticked.
    QCOMPARE(FileBytes(untagged), audio + Id3Tag("song.mp3", "The Band", "", "", "", 85));
    QCOMPARE(FileBytes(tagged),
             audio + Id3Tag("Old title", "The Band", "Old album", "1999", "old", 85));
}

void AudioDialogsTest::oggResetsOnEveryShow() {
    Bench b;
    TFormEditOggVorbisComments form(b.context, &b.window);
    ShowDialog(&form);
    QCOMPARE(form.windowTitle(), QString("Edit Ogg Vorbis Comments"));
    // Rows 0 and 5, a custom entry, a half-typed custom name and the second page are all left
    // behind at Cancel, so the next show must clear each one.
    form.TypeField(0, "t");
    form.TypeField(5, "Rock");
    form.EditCustomName()->setText("MOOD");
    form.EditCustomValue()->setText("calm");
    QTest::mouseClick(form.ButtonAdd(), Qt::LeftButton);
    form.EditCustomName()->setText("half");
    form.Pages()->setCurrentIndex(1);
    QTest::mouseClick(form.ButtonCancel(), Qt::LeftButton);
    QVERIFY(b.blocks.empty());

    ShowDialog(&form);
    // The reopened dialog is back on its first page with every row unticked and empty, and the
    // custom inputs and list empty.
    QCOMPARE(form.Pages()->currentIndex(), 0);
    for (int row = 0; row < kOggKeys.size(); ++row) {
        QVERIFY(!form.CheckField(row)->isChecked());
        QVERIFY(form.FieldText(row).isEmpty());
    }
    QVERIFY(form.EditCustomName()->text().isEmpty());
    QVERIFY(form.EditCustomValue()->text().isEmpty());
    QCOMPARE(form.ListCustom()->count(), 0);
}

void AudioDialogsTest::oggBlock_data() {
    QTest::addColumn<QStringList>("typed");    // "row:text"
    QTest::addColumn<QStringList>("untick");   // rows unticked after typing
    QTest::addColumn<QStringList>("custom");   // entries added as name and value
    QTest::addColumn<QStringList>("changed");  // lines after the standard flags

    // `changed` lists only value and custom lines. oggBlock derives the flag lines from them: a
    // value line means that flag is 1.
    QTest::newRow("untouched") << QStringList() << QStringList() << QStringList()
                               << QStringList{"CUSTOM_COUNT=0"};
    QTest::newRow("a ticked field is followed by its value")
        << QStringList{"3:12", "5:Ambient"} << QStringList() << QStringList()
        << QStringList{"TRACK=1", "TRACK_VALUE=12", "GENRE=1", "GENRE_VALUE=Ambient",
                       "CUSTOM_COUNT=0"};
    // Unlike the ID3 block, an unticked Ogg field writes no value line, only TITLE=0.
    QTest::newRow("an unticked field gives its flag alone")
        << QStringList{"0:Intro"} << QStringList{"0"} << QStringList()
        << QStringList{"CUSTOM_COUNT=0"};
    // The same name may be added twice with different values. "X=a=b" is split at its first '='
    // into name X and value "a=b". Custom lines are numbered from 0 in the order added.
    QTest::newRow("custom entries keep their own values")
        << QStringList() << QStringList() << QStringList{"MOOD=calm", "MOOD=happy", "X=a=b"}
        << QStringList{"CUSTOM_COUNT=3",    "CUSTOM_NAME0=MOOD",   "CUSTOM_VALUE0=calm",
                       "CUSTOM_NAME1=MOOD", "CUSTOM_VALUE1=happy", "CUSTOM_NAME2=X",
                       "CUSTOM_VALUE2=a=b"};
}

void AudioDialogsTest::oggBlock() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, untick);
    QFETCH(QStringList, custom);
    QFETCH(QStringList, changed);
    Bench b;
    TFormEditOggVorbisComments form(b.context, &b.window);
    ShowDialog(&form);
    for (const QString& t : typed) form.TypeField(t.section(':', 0, 0).toInt(), t.section(':', 1));
    for (const QString& row : untick) form.CheckField(row.toInt())->setChecked(false);
    for (const QString& entry : custom) {
        form.EditCustomName()->setText(entry.section('=', 0, 0));
        form.EditCustomValue()->setText(entry.section('=', 1));
        QTest::mouseClick(form.ButtonAdd(), Qt::LeftButton);
    }
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    // Standard flags in order, each ticked one followed by its value; then the custom lines.
    QStringList expected = kOggReserved;
    // For each standard key, a matching "_VALUE=" line in `changed` yields "KEY=1" followed by
    // that line; otherwise "KEY=0" stands alone. For example, row "3:12" yields TRACK=1 then
    // TRACK_VALUE=12.
    for (const QString& key : kOggKeys) {
        const QString valueKey = key + "_VALUE=";
        auto value = std::find_if(changed.begin(), changed.end(),
                                  [&](const QString& l) { return l.startsWith(valueKey); });
        if (value != changed.end()) {
            expected << key + "=1" << *value;
        } else {
            expected << key + "=0";
        }
    }
    // Custom lines follow in the order given in `changed`, so CUSTOM_COUNT comes before the
    // numbered names and values.
    for (const QString& line : changed) {
        if (line.startsWith("CUSTOM_")) expected << line;
    }
    QCOMPARE(b.blocks.size(), size_t(1));
    QCOMPARE(Lines(b.blocks[0]), expected);
}

void AudioDialogsTest::oggCustomListAddAndRemove() {
    Bench b;
    TFormEditOggVorbisComments form(b.context, &b.window);
    ShowDialog(&form);
    auto add = [&](const QString& name, const QString& value) {
        form.EditCustomName()->setText(name);
        form.EditCustomValue()->setText(value);
        QTest::mouseClick(form.ButtonAdd(), Qt::LeftButton);
    };
    auto entries = [&] {
        QStringList list;
        for (int i = 0; i < form.ListCustom()->count(); ++i)
            list << form.ListCustom()->item(i)->text();
        return list;
    };

    add("MOOD", "calm");
    // A successful add clears the name input. The case-insensitive duplicate that follows is
    // refused and leaves both inputs as typed.
    QVERIFY(form.EditCustomName()->text().isEmpty());
    // The same entry in other letter case is not added again, and the inputs stay.
    add("mood", "CALM");
    QCOMPARE(entries(), QStringList{"MOOD=calm"});
    QCOMPARE(form.EditCustomName()->text(), QString("mood"));

    // Names that are no Vorbis comment names are refused with a message naming them.
    for (const QString& bad : {QString(), QString("A~B"), QString("KEY=X"), QString("Tön")}) {
        // Cleared on each pass so that a count of 1 belongs to this add alone.
        b.prompt.errors.clear();
        add(bad, "v");
        QCOMPARE(b.prompt.errors.size(), 1);
        QVERIFY2(b.prompt.errors[0].contains("\"" + bad + "\" is not a valid comment name"),
                 qPrintable(b.prompt.errors[0]));
        QCOMPARE(form.EditCustomName()->text(), bad);
    }
    QCOMPARE(entries(), QStringList{"MOOD=calm"});

    // Enter in the value adds the entry instead of running the dialog.
    form.EditCustomName()->setText("B");
    form.EditCustomValue()->setText("2");
    // Return in the value edit must add "B=2" without closing the dialog or building a block.
    QTest::keyClick(form.EditCustomValue(), Qt::Key_Return);
    QVERIFY(form.isVisible());
    QVERIFY(b.blocks.empty());
    add("C", "3");
    // Remove with nothing selected does nothing; then the next entry takes the removed one's
    // place in the selection, and none is selected after the last is removed.
    form.ListCustom()->clearSelection();
    // With no selection, Remove leaves all three entries in place.
    QTest::mouseClick(form.ButtonRemove(), Qt::LeftButton);
    QCOMPARE(entries(), (QStringList{"MOOD=calm", "B=2", "C=3"}));
    // Removing row 1 ("B=2") moves "C=3" into row 1, which stays current. The next Remove takes it
    // and leaves nothing selected.
    form.ListCustom()->setCurrentRow(1);
    QTest::mouseClick(form.ButtonRemove(), Qt::LeftButton);
    QCOMPARE(entries(), (QStringList{"MOOD=calm", "C=3"}));
    QCOMPARE(form.ListCustom()->currentRow(), 1);
    QTest::mouseClick(form.ButtonRemove(), Qt::LeftButton);
    QCOMPARE(entries(), QStringList{"MOOD=calm"});
    QVERIFY(form.ListCustom()->selectedItems().isEmpty());
}

void AudioDialogsTest::oggRunKeepsTheAudioAndReportsANonOggFile() {
    Bench b;
    const QString song =
        b.AddPage("song.ogg", OggTone({"artist=Old", "TRACKNUMBER=7", "ENCODER=x", "odd~name=1"}));
    const QString mp3 = b.AddPage("z.mp3", Mp3Audio(300));
    // The decoded samples from before the run are compared after it, to show that only the
    // comments changed.
    const Decoded before = DecodeFile(song);
    QVERIFY(before.ok);

    TFormEditOggVorbisComments form(b.context, &b.window);
    ShowDialog(&form);
    form.TypeField(0, "Intro");
    for (const char* value : {"calm", "happy"}) {
        form.EditCustomName()->setText("MOOD");
        form.EditCustomValue()->setText(value);
        QTest::mouseClick(form.ButtonAdd(), Qt::LeftButton);
    }
    QTest::mouseClick(form.ButtonOK(), Qt::LeftButton);

    const Decoded after = DecodeFile(song);
    QVERIFY(after.ok);
    QCOMPARE(after.pcm == before.pcm, true);
    // Standard fields come in kOggKeys order, with TRACK written as TRACKNUMBER. An unticked field
    // keeps its old value under an upper-case name or is written empty. ENCODER and odd~name do
    // not appear, and both MOOD values follow in order.
    QCOMPARE(after.comments.at(0),
             (std::vector<std::string>{"TITLE=Intro", "ARTIST=Old", "ALBUM=", "TRACKNUMBER=7",
                                       "DATE=", "GENRE=", "COMMENT=", "MOOD=calm", "MOOD=happy"}));
    // The MP3 after it fails by name and stays as it was; no temporary is left behind.
    QCOMPARE(b.prompt.errors.size(), 1);
    QVERIFY2(b.prompt.errors[0].startsWith("Cannot open " + mp3 + ": "),
             qPrintable(b.prompt.errors[0]));
    QCOMPARE(FileBytes(mp3), Mp3Audio(300));
    // Hidden files are listed too, so any temporary left by the run would show up here.
    QCOMPARE(QDir(b.sandbox.FilesFolder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"song.ogg", "z.mp3"}));
}

// QTEST_MAIN supplies main and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(AudioDialogsTest)
#include "AudioDialogsTest.moc"
