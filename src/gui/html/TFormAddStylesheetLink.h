#pragma once

#include "common/TOperationDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrik {

// "Add Stylesheet Link": the style element put before every page's "</head>", with the
// reference made relative to each page when IntelliReference is ticked.
class TFormAddStylesheetLink : public TOperationDialog {
    Q_OBJECT
public:
    TFormAddStylesheetLink(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditLocation() const { return editLocation_; }
    QLineEdit* EditType() const { return editType_; }
    QCheckBox* CheckUseIntelliReference() const { return checkIntelli_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    void LocationChanged();

    QLineEdit* editLocation_;
    QPushButton* buttonBrowse_;
    QLineEdit* editType_;
    QCheckBox* checkIntelli_;
};

}  // namespace tavrik
