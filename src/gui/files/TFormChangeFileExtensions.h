#pragma once

#include <QDialog>

#include "shell/GuiContext.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace tavrik {

// "Change File Extensions": the new extension and which queued files get it.
class TFormChangeFileExtensions : public QDialog {
    Q_OBJECT
public:
    TFormChangeFileExtensions(GuiContext context, QWidget* parent);

    QLineEdit* EditTarget;
    QRadioButton* RadioAllFiles;
    QRadioButton* RadioFilesWithExtension;
    QLineEdit* EditOldExtension;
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
