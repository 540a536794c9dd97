#pragma once

#include "common/TOperationDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavrik {

// "Edit ID3 Tags": sets the ticked ID3v1 fields (artist, album, year, genre, comment) of every
// queued file to the same value; the title is never changed.
class TFormID3Tag : public TOperationDialog {
    Q_OBJECT
public:
    TFormID3Tag(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QCheckBox* CheckArtist() const { return checkArtist_; }
    QCheckBox* CheckAlbum() const { return checkAlbum_; }
    QCheckBox* CheckYear() const { return checkYear_; }
    QCheckBox* CheckGenre() const { return checkGenre_; }
    QCheckBox* CheckComment() const { return checkComment_; }
    QLineEdit* EditArtist() const { return editArtist_; }
    QLineEdit* EditAlbum() const { return editAlbum_; }
    QLineEdit* EditYear() const { return editYear_; }
    QComboBox* ComboGenre() const { return comboGenre_; }
    QLineEdit* EditComment() const { return editComment_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QCheckBox* checkArtist_;
    QCheckBox* checkAlbum_;
    QCheckBox* checkYear_;
    QCheckBox* checkGenre_;
    QCheckBox* checkComment_;
    QLineEdit* editArtist_;
    QLineEdit* editAlbum_;
    QLineEdit* editYear_;
    QComboBox* comboGenre_;
    QLineEdit* editComment_;
};

}  // namespace tavrik
