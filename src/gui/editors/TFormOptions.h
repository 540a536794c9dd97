/*
 * Declares the Options dialog as a QDialog that reaches each of its controls through one raw
 * pointer field. Every field starts as nullptr and a matching const getter returns it unchanged,
 * so other code can read or drive any control. Three of the word lists share one shape: an edit, a
 * list, an add button and a remove button. That shape lets the private helpers take those widgets
 * as arguments and serve several lists. Ok is the public way to commit the values, and showEvent
 * is the hook run as the dialog appears.
 */
#pragma once

#include <QDialog>
#include <string>

#include "shell/GuiContext.h"

// Forward declarations are enough here because this header only stores and returns pointers to
// these widget types.
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace tavrik {

// "Options": undo levels, two browsers, how runs treat files, the picture limits and the four
// word lists (HTML tags, META tags, special
// characters, DOCTYPEs) that other dialogs offer.
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    // The context is taken by value and kept in context_, and parent follows the usual Qt parent
    // and child arrangement.
    TFormOptions(GuiContext context, QWidget* parent);

    // Every getter returns the stored field as is, so it yields nullptr for any widget that has
    // not been assigned yet.
    QTabWidget* PageControl() const { return pageControl_; }
    QLineEdit* EditUndoLevels() const { return editUndoLevels_; }
    QToolButton* UpDownUp() const { return upDownUp_; }
    QToolButton* UpDownDown() const { return upDownDown_; }
    QLineEdit* EditBrowser1() const { return editBrowser1_; }
    QLineEdit* EditBrowser2() const { return editBrowser2_; }
    QPushButton* ButtonBrowse1() const { return buttonBrowse1_; }
    QPushButton* ButtonBrowse2() const { return buttonBrowse2_; }
    QCheckBox* CheckKeepDates() const { return checkKeepDates_; }
    QComboBox* ComboLineEnds() const { return comboLineEnds_; }
    QSpinBox* SpinJobs() const { return spinJobs_; }
    QSpinBox* SpinMaxMegapixels() const { return spinMaxMegapixels_; }
    QLineEdit* EditMemoryLimit() const { return editMemoryLimit_; }
    QLineEdit* EditHtmlTag() const { return editHtmlTag_; }
    QListWidget* ListHtmlTags() const { return listHtmlTags_; }
    QPushButton* ButtonAddHtmlTag() const { return buttonAddHtmlTag_; }
    QPushButton* ButtonRemoveHtmlTag() const { return buttonRemoveHtmlTag_; }
    QLineEdit* EditMetaTag() const { return editMetaTag_; }
    QListWidget* ListMetaTags() const { return listMetaTags_; }
    QPushButton* ButtonAddMetaTag() const { return buttonAddMetaTag_; }
    QPushButton* ButtonRemoveMetaTag() const { return buttonRemoveMetaTag_; }
    QLineEdit* EditEntity() const { return editEntity_; }
    QLineEdit* EditSymbol() const { return editSymbol_; }
    QListWidget* ListChars() const { return listChars_; }
    QPushButton* ButtonAddChar() const { return buttonAddChar_; }
    QPushButton* ButtonRemoveChar() const { return buttonRemoveChar_; }
    QLineEdit* EditDocType() const { return editDocType_; }
    QListWidget* ListDocTypes() const { return listDocTypes_; }
    QPushButton* ButtonAddDocType() const { return buttonAddDocType_; }
    QPushButton* ButtonRemoveDocType() const { return buttonRemoveDocType_; }
    QPushButton* ButtonOK() const { return buttonOK_; }
    QPushButton* ButtonCancel() const { return buttonCancel_; }
    QPushButton* ButtonHelp() const { return buttonHelp_; }

    // Stores everything and closes; stays open (after saying why) when the undo levels are
    // not a whole number from 0 up, the memory budget is not a size, or a list file cannot be
    // written.
    void Ok();

protected:
    // Qt calls showEvent each time the dialog becomes visible, not only the first time, so
    // anything done here repeats on every showing.
    void showEvent(QShowEvent* event) override;

private:
    // Takes the edit, the list and the remove button as arguments, so one helper can serve more
    // than one word list, and the lower flag lets those lists differ.
    void AddLowerCased(QLineEdit* edit, QListWidget* list, QPushButton* remove, bool lower);
    void AddChar();
    // The list and its remove button are arguments, and keepEnabled is chosen per call, so one
    // routine covers every list.
    void Remove(QListWidget* list, QPushButton* remove, bool keepEnabled);
    // Takes the edit to fill, so the same helper can serve both browser fields.
    void Browse(QLineEdit* edit);
    // One routine with a signed step, so the up and down tool buttons can share it.
    void StepUndo(int delta);

    // A copy held by the dialog itself, made from the value the constructor received.
    GuiContext context_;
    QTabWidget* pageControl_ = nullptr;
    // The undo levels are typed as text in a line edit, not a spin box, which is why Ok has to
    // check them.
    QLineEdit* editUndoLevels_ = nullptr;
    QToolButton* upDownUp_ = nullptr;
    QToolButton* upDownDown_ = nullptr;
    QLineEdit* editBrowser1_ = nullptr;
    QLineEdit* editBrowser2_ = nullptr;
    QPushButton* buttonBrowse1_ = nullptr;
    QPushButton* buttonBrowse2_ = nullptr;
    QCheckBox* checkKeepDates_ = nullptr;
    QComboBox* comboLineEnds_ = nullptr;
    QSpinBox* spinJobs_ = nullptr;
    QSpinBox* spinMaxMegapixels_ = nullptr;
    // The memory budget is also free text, so Ok checks that it reads as a size.
    QLineEdit* editMemoryLimit_ = nullptr;
    QLineEdit* editHtmlTag_ = nullptr;
    QListWidget* listHtmlTags_ = nullptr;
    QPushButton* buttonAddHtmlTag_ = nullptr;
    QPushButton* buttonRemoveHtmlTag_ = nullptr;
    QLineEdit* editMetaTag_ = nullptr;
    QListWidget* listMetaTags_ = nullptr;
    QPushButton* buttonAddMetaTag_ = nullptr;
    QPushButton* buttonRemoveMetaTag_ = nullptr;
    QLineEdit* editEntity_ = nullptr;
    QLineEdit* editSymbol_ = nullptr;
    QListWidget* listChars_ = nullptr;
    QPushButton* buttonAddChar_ = nullptr;
    QPushButton* buttonRemoveChar_ = nullptr;
    QLineEdit* editDocType_ = nullptr;
    QListWidget* listDocTypes_ = nullptr;
    QPushButton* buttonAddDocType_ = nullptr;
    QPushButton* buttonRemoveDocType_ = nullptr;
    QPushButton* buttonOK_ = nullptr;
    QPushButton* buttonCancel_ = nullptr;
    QPushButton* buttonHelp_ = nullptr;
};

}  // namespace tavrik
