#pragma once

#include <vector>

#include "common/TOperationDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace tavrik {

// "Edit Ogg Vorbis Comments": sets the ticked standard comments of every queued Ogg Vorbis file
// (the unticked ones keep their values) and adds the custom NAME=value entries to each.
class TFormEditOggVorbisComments : public TOperationDialog {
    Q_OBJECT
public:
    TFormEditOggVorbisComments(const GuiContext& context, QWidget* parent);

    // The dialog's controls. The standard rows follow the order of OggStandardFields():
    // Title, Artist, Album, Track, Date, Genre (an editable drop-down), Comment.
    QTabWidget* Pages() const { return pages_; }
    QCheckBox* CheckField(int row) const { return checks_[row]; }
    // The text of a standard row's input.
    QString FieldText(int row) const;
    // Sets a standard row's text as typing it does (its box is ticked).
    void TypeField(int row, const QString& text);
    QLineEdit* EditCustomName() const { return editCustomName_; }
    QLineEdit* EditCustomValue() const { return editCustomValue_; }
    QPushButton* ButtonAdd() const { return buttonAdd_; }
    QPushButton* ButtonRemove() const { return buttonRemove_; }
    QListWidget* ListCustom() const { return listCustom_; }

protected:
    void Reset() override;
    bool Accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddCustomEntry();
    void RemoveCustomEntry();

    QTabWidget* pages_;
    std::vector<QCheckBox*> checks_;
    std::vector<QLineEdit*> edits_;  // the genre row's is its drop-down's line edit
    QComboBox* comboGenre_ = nullptr;
    QLineEdit* editCustomName_;
    QLineEdit* editCustomValue_;
    QPushButton* buttonAdd_;
    QPushButton* buttonRemove_;
    QListWidget* listCustom_;
};

}  // namespace tavrik
