#pragma once

#include <QDialog>
#include <string>

#include "shell/GuiContext.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tavrik {

// "Options": undo levels, two browsers and the four word lists (HTML tags, META tags, special
// characters, DOCTYPEs) that other dialogs offer.
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    TFormOptions(GuiContext context, QWidget* parent);

    QTabWidget* PageControl;
    QLineEdit* EditUndoLevels;
    QToolButton* UpDownUp;
    QToolButton* UpDownDown;
    QLineEdit* EditBrowser1;
    QLineEdit* EditBrowser2;
    QPushButton* ButtonBrowse1;
    QPushButton* ButtonBrowse2;
    QLineEdit* EditHtmlTag;
    QListWidget* ListHtmlTags;
    QPushButton* ButtonAddHtmlTag;
    QPushButton* ButtonRemoveHtmlTag;
    QLineEdit* EditMetaTag;
    QListWidget* ListMetaTags;
    QPushButton* ButtonAddMetaTag;
    QPushButton* ButtonRemoveMetaTag;
    QLineEdit* EditEntity;
    QLineEdit* EditSymbol;
    QListWidget* ListChars;
    QPushButton* ButtonAddChar;
    QPushButton* ButtonRemoveChar;
    QLineEdit* EditDocType;
    QListWidget* ListDocTypes;
    QPushButton* ButtonAddDocType;
    QPushButton* ButtonRemoveDocType;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // Stores everything and closes; stays open (after saying why) when the undo levels are
    // not a whole number from 0 to 100 or a list file cannot be written.
    void Ok();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddLowerCased(QLineEdit* edit, QListWidget* list, QPushButton* remove, bool lower);
    void AddChar();
    void Remove(QListWidget* list, QPushButton* remove, bool keepEnabled);
    void Browse(QLineEdit* edit);
    void StepUndo(int delta);

    GuiContext context_;
};

}  // namespace tavrik
