/*
 * Shows one audio file read-only: its ID3v1 fields on the MP3 tab, its Vorbis comments on the Ogg
 * tab, and a button that asks for the file to be played. OpenFile checks the path and stores it in
 * current_. It then fills both tabs through ShowMp3Tag and ShowOggComments and brings forward the
 * tab that matches the file's first four bytes. Read errors come back as exceptions and become the
 * tab's note text.
 */
#include "audio/TAudioEditorPage.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "audio/ID3Genres.h"
#include "audio/MP3Tag.h"
#include "audio/OggCommentReader.h"

namespace tavrik {

namespace {

// Row captions in label order: ShowMp3Tag fills the first five from the record's text fields and
// the sixth with the genre.
const char* const kMp3Captions[] = {"Title", "Artist", "Album", "Year", "Comment", "Genre"};

// Tag bytes as text: up to the first zero byte (fields are zero-filled), UTF-8 when they are,
// else Latin-1, so that an old tag never shows as replacement marks.
QString DisplayText(const std::string& bytes) {
    // The length comes from a strlen-style count on c_str, so the text ends at the first zero
    // byte: stored bytes "Abc" followed by zeros give "Abc".
    const QByteArray text(bytes.c_str(), qsizetype(std::char_traits<char>::length(bytes.c_str())));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(text);
    // The stateless decoder flags any malformed UTF-8; every byte is then read as one Latin-1
    // character instead, so a lone hex byte E9 becomes é.
    if (utf8.hasError()) decoded = QString::fromLatin1(text);
    return decoded;
}

QString GenreText(int number) {
    const std::string_view name = ID3GenreName(number);
    // An unnamed genre number shows bare ("200"); a named one shows as "Name (number)".
    if (name.empty()) return QString::number(number);
    return QStringLiteral("%1 (%2)")
        .arg(QString::fromLatin1(name.data(), qsizetype(name.size())))
        .arg(number);
}

bool StartsWithOggPage(const QString& path) {
    QFile file(path);
    // False when the file cannot be opened or holds fewer than four bytes; the file is closed when
    // QFile is destroyed.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "OggS";
}

}  // namespace

TAudioEditorPage::TAudioEditorPage(QWidget* parent) : TEditorPage(parent) {
    buttonPlay_ = new QPushButton(tr("Play in Default Player"), this);
    buttonPlay_->setObjectName("ButtonPlay");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");

    // The page widgets get no parent here; addTab reparents them to the tab widget, which owns
    // them.
    oggPage_ = new QWidget;
    oggNote_ = new QLabel(oggPage_);
    oggNote_->setWordWrap(true);
    oggComments_ = new QTreeWidget(oggPage_);
    oggComments_->setObjectName("ListOggComments");
    oggComments_->setColumnCount(2);
    oggComments_->setHeaderLabels({tr("Name"), tr("Value")});
    oggComments_->setRootIsDecorated(false);
    oggComments_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oggComments_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* oggLayout = new QVBoxLayout(oggPage_);
    oggLayout->addWidget(oggNote_);
    oggLayout->addWidget(oggComments_, 1);
    pages_->addTab(oggPage_, tr("Ogg"));

    mp3Page_ = new QWidget;
    mp3Note_ = new QLabel(mp3Page_);
    mp3Note_->setWordWrap(true);
    auto* fields = new QFormLayout;
    for (const char* caption : kMp3Captions) {
        auto* value = new QLabel(mp3Page_);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setObjectName(QStringLiteral("Mp3") + QLatin1String(caption));
        fields->addRow(tr(caption) + QLatin1Char(':'), value);
        mp3Values_ << value;
    }
    auto* mp3Layout = new QVBoxLayout(mp3Page_);
    mp3Layout->addWidget(mp3Note_);
    mp3Layout->addLayout(fields);
    mp3Layout->addStretch(1);
    pages_->addTab(mp3Page_, tr("MP3"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buttonPlay_, 0, Qt::AlignTop);
    layout->addWidget(pages_, 1);

    connect(buttonPlay_, &QPushButton::clicked, this, [this] {
        // Before any file was selected there is nothing to play.
        if (!current_.isEmpty()) emit playRequested(current_);
    });
    oggNote_->setText(tr("No file selected."));
    mp3Note_->setText(tr("No file selected."));
}

bool TAudioEditorPage::OpenFile(const QString& path) {
    // Checked before anything changes, so a bad path leaves the shown file and caption as they
    // were.
    if (!QFileInfo(path).isFile()) return false;
    current_ = path;
    // Both tabs are filled whatever the file's kind; for a non-Ogg file the Ogg tab only gets a
    // note saying so.
    ShowMp3Tag(path);
    ShowOggComments(path);
    // The page of the file's own kind comes to the front.
    pages_->setCurrentWidget(StartsWithOggPage(path) ? oggPage_ : mp3Page_);
    emit captionChanged(tr("Audio Editor - ") + QFileInfo(path).fileName());
    return true;
}

QString TAudioEditorPage::Caption() const {
    if (current_.isEmpty()) return tr(" Audio Editor");
    return tr(" Audio Editor - ") + QFileInfo(current_).fileName();
}

QString TAudioEditorPage::Mp3Field(const QString& caption) const {
    for (int i = 0; i < mp3Values_.size(); ++i) {
        if (caption == QLatin1String(kMp3Captions[i])) return mp3Values_[i]->text();
    }
    return {};
}

QString TAudioEditorPage::Mp3Note() const {
    return mp3Note_->text();
}

QString TAudioEditorPage::OggNote() const {
    return oggNote_->text();
}

void TAudioEditorPage::ShowMp3Tag(const QString& path) {
    // Cleared first, so an error or a missing tag below leaves all six fields empty rather than
    // showing the previous file.
    for (QLabel* value : mp3Values_) value->clear();
    TMP3Tag tag;
    try {
        tag.SetFileName(path.toStdString());
    } catch (const std::exception& e) {
        // An unreadable file is said here; the page is only a view, so no box pops up.
        mp3Note_->setText(QString::fromStdString(e.what()));
        return;
    }
    if (!tag.TagFound()) {
        mp3Note_->setText(tr("This file has no ID3v1 tag."));
        return;
    }
    const ID3v1Record& r = tag.Record();
    const std::string* texts[] = {&r.title, &r.artist, &r.album, &r.year, &r.comment};
    for (int i = 0; i < 5; ++i) mp3Values_[i]->setText(DisplayText(*texts[i]));
    mp3Values_[5]->setText(GenreText(r.genre));
    mp3Note_->setText(tr("ID3v1 tag:"));
}

void TAudioEditorPage::ShowOggComments(const QString& path) {
    oggComments_->clear();
    if (!StartsWithOggPage(path)) {
        oggNote_->setText(tr("This file is no Ogg Vorbis file."));
        return;
    }
    try {
        // Names and values are decoded as UTF-8. If reading throws partway through, the entries
        // added before stay in the list and the note shows the error.
        for (const TStrComment& c : ReadOggComments(path.toStdString())) {
            auto* item = new QTreeWidgetItem(oggComments_);
            item->setText(0, QString::fromUtf8(c.Name));
            item->setText(1, QString::fromUtf8(c.Value));
        }
        oggNote_->setText(oggComments_->topLevelItemCount() == 0 ? tr("No Vorbis comments.")
                                                                 : tr("Vorbis comments:"));
    } catch (const std::exception& e) {
        // A damaged stream is said here, as an unreadable tag is.
        oggNote_->setText(QString::fromStdString(e.what()));
    }
}

}  // namespace tavrik
