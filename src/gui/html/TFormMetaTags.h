#pragma once

#include "common/TOperationDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tavrik {

// "Meta Tags": a list of meta names with their content and type; OK runs one undoable pass
// per row, top to bottom.
class TFormMetaTags : public TOperationDialog {
    Q_OBJECT
public:
    TFormMetaTags(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QComboBox* ComboName() const { return comboName_; }
    QLineEdit* EditContent() const { return editContent_; }
    QRadioButton* RadioName() const { return radioName_; }
    QRadioButton* RadioHTTPEQUIV() const { return radioHttpEquiv_; }
    QPushButton* ButtonAdd() const { return buttonAdd_; }
    QPushButton* ButtonRemove() const { return buttonRemove_; }
    QTreeWidget* ListMetaTags() const { return list_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    void AddRow();
    void RemoveRow();

    QComboBox* comboName_;
    QLineEdit* editContent_;
    QRadioButton* radioName_;
    QRadioButton* radioHttpEquiv_;
    QPushButton* buttonAdd_;
    QPushButton* buttonRemove_;
    QTreeWidget* list_;
};

}  // namespace tavrik
