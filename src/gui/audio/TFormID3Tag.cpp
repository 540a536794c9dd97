/*
 * A dialog that sets the same ID3v1 artist, album, year, genre and comment on the queued files,
 * with a tick box per field saying whether that field is to be set. Typing in a line edit or
 * picking a genre ticks its box. Reset unticks and empties everything, and Accept turns every box
 * and value into key lines handed to Run. The genre list is filled from ID3Genres, with each
 * genre's number kept as item data.
 */
#include "audio/TFormID3Tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "audio/ID3Genres.h"
#include "audio/ID3Operations.h"

namespace tavrik {

namespace {

// Typing into a field means the field is to be set: its box is ticked (and shows it).
void TickOnEdit(QLineEdit* edit, QCheckBox* box) {
    QObject::connect(edit, &QLineEdit::textEdited, box, [box] { box->setChecked(true); });
}

}  // namespace

TFormID3Tag::TFormID3Tag(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "edit-id3-tags", "editid3tags", parent) {
    setWindowTitle(tr("Edit ID3 Tags"));
    checkArtist_ = new QCheckBox(tr("&Artist:"), this);
    checkAlbum_ = new QCheckBox(tr("A&lbum:"), this);
    checkYear_ = new QCheckBox(tr("&Year:"), this);
    checkGenre_ = new QCheckBox(tr("&Genre:"), this);
    checkComment_ = new QCheckBox(tr("Co&mment:"), this);
    editArtist_ = new QLineEdit(this);
    editAlbum_ = new QLineEdit(this);
    editYear_ = new QLineEdit(this);
    comboGenre_ = new QComboBox(this);
    editComment_ = new QLineEdit(this);
    // The item text is the genre's name and the item data its number, so Accept writes the number,
    // not the list position.
    for (const ID3Genre& genre : ID3Genres()) {
        comboGenre_->addItem(QString::fromLatin1(genre.name.data(), qsizetype(genre.name.size())),
                             genre.number);
    }
    comboGenre_->setMaxVisibleItems(20);

    checkArtist_->setObjectName("CheckArtist");
    checkAlbum_->setObjectName("CheckAlbum");
    checkYear_->setObjectName("CheckYear");
    checkGenre_->setObjectName("CheckGenre");
    checkComment_->setObjectName("CheckComment");
    editArtist_->setObjectName("EditArtist");
    editAlbum_->setObjectName("EditAlbum");
    editYear_->setObjectName("EditYear");
    comboGenre_->setObjectName("ComboGenre");
    editComment_->setObjectName("EditComment");

    auto* grid = new QGridLayout;
    const std::pair<QCheckBox*, QWidget*> rows[] = {{checkArtist_, editArtist_},
                                                    {checkAlbum_, editAlbum_},
                                                    {checkYear_, editYear_},
                                                    {checkGenre_, comboGenre_},
                                                    {checkComment_, editComment_}};
    int r = 0;
    for (auto [box, input] : rows) {
        grid->addWidget(box, r, 0);
        grid->addWidget(input, r, 1);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(ButtonRow());

    TickOnEdit(editArtist_, checkArtist_);
    TickOnEdit(editAlbum_, checkAlbum_);
    TickOnEdit(editYear_, checkYear_);
    TickOnEdit(editComment_, checkComment_);
    // Only a choice made by the user ticks the box; Reset choosing "Blues" does not.
    connect(comboGenre_, &QComboBox::activated, checkGenre_,
            [this] { checkGenre_->setChecked(true); });
}

void TFormID3Tag::Reset() {
    // Everything returns to unticked and empty, so each new opening starts with no field marked to
    // change.
    for (QCheckBox* box : {checkArtist_, checkAlbum_, checkYear_, checkGenre_, checkComment_}) {
        box->setChecked(false);
    }
    for (QLineEdit* edit : {editArtist_, editAlbum_, editYear_, editComment_}) edit->clear();
    comboGenre_->setCurrentIndex(0);  // "Blues"
    checkArtist_->setFocus();
}

bool TFormID3Tag::Accept() {
    std::string lines;
    // Every field writes its flag line and then its value line, in this fixed order, whether or
    // not it is ticked; an unticked field's value is still sent.
    AddLine(lines, ID3TagKeys::kArtist, Flag(checkArtist_->isChecked()));
    AddLine(lines, ID3TagKeys::kArtistValue, editArtist_->text());
    AddLine(lines, ID3TagKeys::kAlbum, Flag(checkAlbum_->isChecked()));
    AddLine(lines, ID3TagKeys::kAlbumValue, editAlbum_->text());
    AddLine(lines, ID3TagKeys::kYear, Flag(checkYear_->isChecked()));
    AddLine(lines, ID3TagKeys::kYearValue, editYear_->text());
    AddLine(lines, ID3TagKeys::kGenre, Flag(checkGenre_->isChecked()));
    // The selected item's stored genre number, written as decimal text; toInt gives 0 if there is
    // no current item.
    AddLine(lines, ID3TagKeys::kGenreValue, QString::number(comboGenre_->currentData().toInt()));
    AddLine(lines, ID3TagKeys::kComment, Flag(checkComment_->isChecked()));
    AddLine(lines, ID3TagKeys::kCommentValue, editComment_->text());
    // The dialog's result is whatever Run returns for these lines.
    return Run(lines);
}

}  // namespace tavrik
