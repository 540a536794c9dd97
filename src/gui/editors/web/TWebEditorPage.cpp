/*
 * Builds the web editor page: a toolbar of actions over a THtmlCodeEditor, with the find and
 * insert-image dialogs created once and reused. The modified mark, current file and disk stamp are
 * kept together: OpenFile and SaveAs set them, and the textChanged handler sets the mark except
 * while loading_ is raised. Save checks the stamp through MayOverwrite before writing, and
 * FileMayHaveChanged reloads only when the file changed on disk and the page holds no edits. Every
 * caption change is announced through captionChanged.
 */
#include "editors/web/TWebEditorPage.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "editors/web/EditorContextMenu.h"
#include "editors/web/EditorPrinting.h"
#include "editors/web/EditorText.h"
#include "editors/web/LineNumberMargin.h"
#include "editors/web/TFormFind.h"
#include "editors/web/TFormInsertImage.h"
#include "editors/web/THtmlCodeEditor.h"
#include "editors/web/WebEditorCaption.h"
#include "platform/SafeFile.h"
#include "shell/GuiContext.h"

namespace tavrik {

TWebEditorPage::TWebEditorPage(IPrompt* prompt, QWidget* parent)
    : TEditorPage(parent),
      prompt_(prompt),
      toolbar_(new QToolBar(this)),
      editor_(new THtmlCodeEditor(this)),
      formFind_(new TFormFind(this)),
      formInsertImage_(new TFormInsertImage(this)) {
    editor_->setObjectName("MemoEditor");
    toolbar_->setObjectName("WebEditorToolBar");
    toolbar_->setIconSize(QSize(16, 16));
    LineNumberMargin::Attach(editor_);
    EditorContextMenu::Attach(editor_);
    printing_ = EditorPrinting::Attach(editor_, [this] { return Caption(); });

    QAction* save = AddTool(tr("Save"), "document-save", "ActionSave");
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { Save(); });
    toolbar_->addSeparator();
    connect(AddTool(tr("Print Preview"), "document-print-preview", "ActionPrintPreview"),
            &QAction::triggered, this, [this] { printing_->Preview(this); });
    QAction* print = AddTool(tr("Print"), "document-print", "ActionPrint");
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, [this] { printing_->Print(this); });
    toolbar_->addSeparator();
    connect(AddTool(tr("Undo"), "edit-undo", "ActionEditorUndo"), &QAction::triggered, editor_,
            &QsciScintilla::undo);
    connect(AddTool(tr("Redo"), "edit-redo", "ActionEditorRedo"), &QAction::triggered, editor_,
            &QsciScintilla::redo);
    toolbar_->addSeparator();
    connect(AddTool(tr("Cut"), "edit-cut", "ActionCut"), &QAction::triggered, editor_,
            &QsciScintilla::cut);
    connect(AddTool(tr("Copy"), "edit-copy", "ActionCopy"), &QAction::triggered, editor_,
            &QsciScintilla::copy);
    connect(AddTool(tr("Paste"), "edit-paste", "ActionPaste"), &QAction::triggered, editor_,
            &QsciScintilla::paste);
    toolbar_->addSeparator();
    QAction* find = AddTool(tr("Find"), "edit-find", "ActionFind");
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, &TWebEditorPage::ShowFind);
    connect(AddTool(tr("Insert Image"), "insert-image", "ActionInsertImage"), &QAction::triggered,
            this, &TWebEditorPage::ShowInsertImage);
    toolbar_->addSeparator();
    actionWordWrap_ = AddTool(tr("Wordwrap"), "format-justify-left", "ActionWordWrap");
    actionWordWrap_->setCheckable(true);
    // SetWordWrap only checks the action; this handler is what switches the editor's wrap mode, so
    // the button and the method stay in step.
    connect(actionWordWrap_, &QAction::toggled, this, [this](bool on) {
        editor_->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    // The page's shortcuts work while focus is anywhere on the page, not in the whole window.
    for (QAction* action : toolbar_->actions()) {
        // Each action is also added to the page itself, because a WidgetWithChildrenShortcut
        // shortcut fires only for the widget holding the action and its children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(editor_, 1);

    // Loading text in OpenFile also emits textChanged; loading_ keeps that load from marking the
    // page modified.
    connect(editor_, &QsciScintilla::textChanged, this, [this] {
        if (!loading_) SetModified(true);
    });
}

QAction* TWebEditorPage::AddTool(const QString& hint, const QString& icon, const char* name) {
    QAction* action = toolbar_->addAction(QIcon::fromTheme(icon), hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

QString TWebEditorPage::Caption() const {
    return WebEditorCaption(currentFile_, modified_);
}

void TWebEditorPage::SetModified(bool modified) {
    // Skipping unchanged values avoids emitting captionChanged on every keystroke.
    if (modified == modified_) return;
    modified_ = modified;
    emit captionChanged(Caption());
}

bool TWebEditorPage::OpenFile(const QString& path) {
    EditorText loaded;
    // A read failure is reported and returns before loading_ is touched, so the editor text,
    // current file and stamp stay as they were.
    try {
        loaded = ReadEditorFile(path);
    } catch (const std::exception& e) {
        if (prompt_) prompt_->ShowError(this, QString::fromStdString(e.what()));
        return false;
    }
    loading_ = true;
    editor_->SetPlainText(loaded.text);
    loading_ = false;
    currentFile_ = path;
    stamp_.Take(path);
    utf8_ = loaded.utf8;
    // Set directly and followed by an unconditional emit, because the file name in the caption may
    // change even when the mark was already false.
    modified_ = false;
    setEnabled(true);
    emit captionChanged(Caption());
    return true;
}

bool TWebEditorPage::SaveAs(const QString& path) {
    try {
        // The text is encoded with utf8_ as found at the last load, and a failed write returns
        // before the current file or stamp change.
        WriteFileSafely(path.toStdString(), EncodeEditorText(editor_->PlainText(), utf8_));
    } catch (const std::exception& e) {
        if (prompt_) prompt_->ShowError(this, QString::fromStdString(e.what()));
        return false;
    }
    const bool renamed = path != currentFile_;
    currentFile_ = path;
    stamp_.Take(path);
    // A new path changes the caption's file name, so it is emitted even if the mark was already
    // clear; the same path only needs SetModified, which emits just on a change.
    if (renamed) {
        modified_ = false;
        emit captionChanged(Caption());
    } else {
        SetModified(false);
    }
    return true;
}

bool TWebEditorPage::MayOverwrite() {
    // With no prompt there is nobody to ask, so a file changed on disk is overwritten.
    if (!stamp_.ChangedOnDisk() || !prompt_) return true;
    const int answer = prompt_->AskChoice(
        this, tr("Web Editor"),
        tr("The file was changed since it was opened: %1\n\nOverwrite it with the text in the "
           "editor, reload it (the changes in the editor are lost) or cancel?")
            .arg(currentFile_),
        {tr("&Overwrite"), tr("&Reload"), tr("&Cancel")}, 2);
    // Answer 0 is Overwrite and 1 Reload; a reload replaces the edits with the disk text and still
    // returns false, so Save writes nothing; any other answer, Cancel included, also returns
    // false.
    if (answer == 0) return true;
    if (answer == 1) OpenFile(currentFile_);
    return false;
}

void TWebEditorPage::FileMayHaveChanged() {
    if (currentFile_.isEmpty() || !stamp_.ChangedOnDisk()) return;
    // Edits were settled before the run; should some remain, Save asks before writing.
    if (modified_) return;
    // A file that is gone or is no longer a regular file is left alone rather than having OpenFile
    // report a read error.
    if (QFileInfo(currentFile_).isFile()) OpenFile(currentFile_);
}

bool TWebEditorPage::Save() {
    // With a current file, MayOverwrite runs first and short-circuits, so a cancelled or reloaded
    // conflict never reaches SaveAs.
    if (!currentFile_.isEmpty()) return MayOverwrite() && SaveAs(currentFile_);
    // Nothing loaded yet: the text still deserves a home rather than being dropped.
    QFileDialog dialog(this, tr("Save"), QString(), tr("HTML Files (*.html *.htm);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A bare name such as "index" is saved as "index.html".
    dialog.setDefaultSuffix("html");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return SaveAs(dialog.selectedFiles().first());
}

bool TWebEditorPage::CanLeave() {
    if (!modified_) return true;
    const QString name = currentFile_.isEmpty() ? tr("the new page") : currentFile_;
    // Without a prompt the page may be left and the edits are not saved.
    if (!prompt_) return true;
    if (prompt_->AskYesNo(this, tr("Web Editor"),
                          tr("The text of %1 has been changed. Save the changes?").arg(name))) {
        // Choosing to reload in Save drops the edits, which also lets the page be left.
        return Save() || !modified_;
    }
    // Answering No gives up the changes and lets the page be left.
    return true;
}

void TWebEditorPage::SetWordWrap(bool on) {
    actionWordWrap_->setChecked(on);
}

bool TWebEditorPage::WordWrap() const {
    return actionWordWrap_->isChecked();
}

void TWebEditorPage::ShowFind() {
    formFind_->Execute(editor_, prompt_);
}

void TWebEditorPage::ShowInsertImage() {
    formInsertImage_->Prepare(currentFile_);
    if (formInsertImage_->exec() == QDialog::Accepted) InsertTag(formInsertImage_->Tag());
}

void TWebEditorPage::InsertTag(const QString& tag) {
    const long start = editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    editor_->replaceSelectedText(tag);
    // In this UTF-8 editor Scintilla positions count bytes, both the selection start and the
    // length, so the tag is measured in UTF-8 bytes: an "é" in the alt text adds two, not one.
    const long length = long(tag.toUtf8().size());
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, start, start + length);
}

}  // namespace tavrik
