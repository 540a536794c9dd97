#pragma once

#include <QDialog>

#include "shell/GuiContext.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrik {

// "Swop Filename Components": swaps the halves of the queued audio files' names.
class TFormAudioSwopFileNameComponents : public QDialog {
    Q_OBJECT
public:
    TFormAudioSwopFileNameComponents(GuiContext context, QWidget* parent);

    QLineEdit* EditSeparator;
    QCheckBox* CheckIgnoreMoreThanOne;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // The parameter block the dialog's values give.
    std::string Block() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok();

    GuiContext context_;
};

}  // namespace tavrik
