#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "shell/GuiContext.h"

class QAction;
class QDialog;

namespace tavrik {

class TFormAddDirectiveCode;
class TFormAddImageSizes;
class TFormAddStylesheetLink;
class TFormASCIItoHTML;
class TFormBodyTag;
class TFormConditionalReplace;
class TFormDecreaseReferenceLevel;
class TFormDocType;
class TFormFindReplace;
class TFormHTMLtoASCII;
class TFormMetaTags;
class TFormRemoveComments;
class TFormRemoveDirectiveCode;
class TFormRemoveTag;
class TFormReplaceDirectiveCode;

// How a toolbar button looks: the theme icon when there is one, else a tile with a short text.
struct ToolIcon {
    const char* themeName;
    const char* glyph;
    unsigned colour;
};

// The Websites toolbar's actions and the dialogs behind them, each dialog made once.
class WebsitesActions : public QObject {
    Q_OBJECT
public:
    WebsitesActions(const GuiContext& context, QWidget* mainWindow);
    ~WebsitesActions() override;

    // The actions in toolbar order; nullptr marks a separator.
    const QList<QAction*>& ToolbarActions() const { return toolbar_; }
    // The action with that object name ("ActionRemoveTag"), or nullptr.
    QAction* Find(const QString& name) const;

    TFormRemoveTag* FormRemoveTag() const { return removeTag_; }
    TFormBodyTag* FormBodyTag() const { return bodyTag_; }
    TFormMetaTags* FormMetaTags() const { return metaTags_; }
    TFormAddStylesheetLink* FormAddStylesheetLink() const { return stylesheet_; }
    TFormDocType* FormDocType() const { return docType_; }
    TFormRemoveComments* FormRemoveComments() const { return removeComments_; }
    TFormAddDirectiveCode* FormAddDirectiveCode() const { return addDirective_; }
    TFormRemoveDirectiveCode* FormRemoveDirectiveCode() const { return removeDirective_; }
    TFormReplaceDirectiveCode* FormReplaceDirectiveCode() const { return replaceDirective_; }
    TFormFindReplace* FormFindReplace() const { return findReplace_; }
    TFormConditionalReplace* FormConditionalReplace() const { return conditional_; }
    TFormAddImageSizes* FormAddImageSizes() const { return imageSizes_; }
    TFormASCIItoHTML* FormASCIItoHTML() const { return asciiToHtml_; }
    TFormHTMLtoASCII* FormHTMLtoASCII() const { return htmlToAscii_; }
    TFormDecreaseReferenceLevel* FormDecreaseReferenceLevel() const { return decreaseLevel_; }

private:
    QAction* AddDialogAction(const char* name, const char* command, const QString& caption,
                             const QString& hint, const ToolIcon& icon, QDialog* dialog);
    QAction* AddQuestionAction(const char* name, const char* command, const QString& caption,
                               const QString& hint, const ToolIcon& icon);
    QAction* MakeAction(const char* name, const char* command, const QString& caption,
                        const QString& hint, const ToolIcon& icon);
    void RunAfterQuestion(const std::string& command);

    GuiContext context_;
    QWidget* mainWindow_;
    QList<QAction*> toolbar_;
    std::vector<QDialog*> dialogs_;
    TFormRemoveTag* removeTag_;
    TFormBodyTag* bodyTag_;
    TFormMetaTags* metaTags_;
    TFormAddStylesheetLink* stylesheet_;
    TFormDocType* docType_;
    TFormRemoveComments* removeComments_;
    TFormAddDirectiveCode* addDirective_;
    TFormRemoveDirectiveCode* removeDirective_;
    TFormReplaceDirectiveCode* replaceDirective_;
    TFormFindReplace* findReplace_;
    TFormConditionalReplace* conditional_;
    TFormAddImageSizes* imageSizes_;
    TFormASCIItoHTML* asciiToHtml_;
    TFormHTMLtoASCII* htmlToAscii_;
    TFormDecreaseReferenceLevel* decreaseLevel_;
};

}  // namespace tavrik
