/*
 * Builds the find and replace dialog for the "find-replace" operation: two code editor boxes in a
 * vertical splitter, three mode buttons that ModeToggled keeps mutually exclusive, and buttons
 * that load or save the pair as a .tfr list file. Saving writes each box through BoxToListText.
 * Opening passes each stored text through ListTextToBox, which drops one trailing line break.
 * Accept sends the three mode flags as lines and the two boxes' texts through PackLines and
 * AppendParam. Unlike its sibling dialogs, this one can be resized and maximized.
 */
#include "html/TFormFindReplace.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "editors/web/CodeFileDialog.h"
#include "editors/web/EditorText.h"
#include "editors/web/THtmlCodeEditor.h"
#include "engine/ParamBlock.h"
#include "html/FindReplace.h"
#include "html/ReplaceListFile.h"

namespace tavrik {

namespace {

// Passed through tr when shown, so it can be translated like the other texts.
const char* const kListFilter = "Tavrik Find & Replace (*.tfr)";

// A list file's text as it goes into a box: its lines without the final line break.
QString ListTextToBox(const std::string& text) {
    QString box = DecodeEditorText(text).text;
    // CR LF is tested first, so "x\r\n" loses both characters, not just the LF. Only one break is
    // removed, so "x\n\n" becomes "x\n".
    if (box.endsWith("\r\n")) {
        box.chop(2);
    } else if (box.endsWith('\n') || box.endsWith('\r')) {
        box.chop(1);
    }
    return box;
}

// A box's text as a list file holds it: each line followed by CR LF.
std::string BoxToListText(const THtmlCodeEditor* box) {
    return EncodeEditorText(box->PlainText(), true);
}

}  // namespace

TFormFindReplace::TFormFindReplace(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "find-replace", "findreplace", parent) {
    setWindowTitle(tr("Find & Replace"));
    // The added flags give the dialog a maximize button. With the size grip and no fixed size
    // constraint, the user can enlarge the boxes.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);

    auto* findLabel = new QLabel(tr("  &Find this text:"), this);
    buttonCase_ = MakeModeButton("Aa", tr("Case sensitive"), "ButtonCaseSensitive");
    buttonWildcards_ = MakeModeButton("*?", tr("Wildcards"), "ButtonWildcards");
    buttonRegEx_ = MakeModeButton("^{}", tr("Regular Expression"), "ButtonRegEx");
    buttonOpenList_ = new QToolButton(this);
    buttonOpenList_->setObjectName("SpeedButtonOpen");
    buttonOpenList_->setAutoRaise(true);
    buttonOpenList_->setToolTip(tr("Open Find & Replace"));
    buttonOpenList_->setIcon(
        QIcon::fromTheme("document-open", style()->standardIcon(QStyle::SP_DialogOpenButton)));
    buttonSaveList_ = new QToolButton(this);
    buttonSaveList_->setObjectName("SpeedButtonSave");
    buttonSaveList_->setAutoRaise(true);
    buttonSaveList_->setToolTip(tr("Save Find & Replace"));
    buttonSaveList_->setIcon(
        QIcon::fromTheme("document-save", style()->standardIcon(QStyle::SP_DialogSaveButton)));
    memoFind_ = new THtmlCodeEditor(this);
    memoFind_->setObjectName("MemoFind");
    findLabel->setBuddy(memoFind_);

    auto* replaceLabel = new QLabel(tr("  Replace &with this text:"), this);
    buttonOpenFile_ = new QPushButton(tr("&Open File..."), this);
    // Keeps the Enter key from pressing Open File instead of the dialog's default button.
    buttonOpenFile_->setAutoDefault(false);
    memoReplace_ = new THtmlCodeEditor(this);
    memoReplace_->setObjectName("MemoReplace");
    replaceLabel->setBuddy(memoReplace_);

    auto* findPanel = new QWidget(this);
    auto* findHeader = new QHBoxLayout;
    findHeader->addWidget(findLabel, 1);
    for (QToolButton* b :
         {buttonCase_, buttonWildcards_, buttonRegEx_, buttonOpenList_, buttonSaveList_}) {
        findHeader->addWidget(b);
    }
    auto* findLayout = new QVBoxLayout(findPanel);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->addLayout(findHeader);
    findLayout->addWidget(memoFind_, 1);

    auto* replacePanel = new QWidget(this);
    auto* replaceHeader = new QHBoxLayout;
    replaceHeader->addWidget(replaceLabel, 1);
    replaceHeader->addWidget(buttonOpenFile_);
    auto* replaceLayout = new QVBoxLayout(replacePanel);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addLayout(replaceHeader);
    replaceLayout->addWidget(memoReplace_, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(findPanel);
    splitter->addWidget(replacePanel);
    // Neither pane can be dragged down to zero height, so both boxes stay visible.
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(ButtonRow());
    resize(620, 480);

    connect(buttonOpenFile_, &QPushButton::clicked, this, [this] {
        QString text;
        // The replace box is overwritten only when OpenCodeFile returns true.
        if (OpenCodeFile(this, Context().prompt, text)) memoReplace_->setText(text);
    });
    connect(buttonOpenList_, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open Find & Replace"),
                                                          QString(), tr(kListFilter));
        // An empty path means the file dialog was cancelled.
        if (!path.isEmpty()) OpenList(path);
    });
    connect(buttonSaveList_, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, tr("Save Find & Replace"), QString(), tr(kListFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A file name typed without an extension gets ".tfr" appended.
        dialog.setDefaultSuffix("tfr");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            SaveList(dialog.selectedFiles().first());
        }
    });
}

QToolButton* TFormFindReplace::MakeModeButton(const QString& text, const QString& hint,
                                              const char* name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    connect(button, &QToolButton::toggled, this,
            [this, button](bool down) { ModeToggled(button, down); });
    return button;
}

void TFormFindReplace::ModeToggled(QToolButton* button, bool down) {
    // At most one mode button is down; all three may be up (plain, case-insensitive).
    if (!down) return;
    // Toggles caused by these setChecked(false) calls arrive with down false and return at once,
    // so unchecking the other buttons does not recurse.
    for (QToolButton* other : {buttonCase_, buttonWildcards_, buttonRegEx_}) {
        if (other != button) other->setChecked(false);
    }
}

void TFormFindReplace::Reset() {
    memoFind_->SetPlainText(QString());
    memoReplace_->SetPlainText(QString());
    // Unchecking also fires ModeToggled, which returns at once for a button that is up. This
    // leaves the dialog in plain, case-insensitive mode.
    for (QToolButton* b : {buttonCase_, buttonWildcards_, buttonRegEx_}) b->setChecked(false);
    memoFind_->setFocus();
}

bool TFormFindReplace::OpenList(const QString& path) {
    try {
        // Errors from reading arrive as std::exception and are shown by the catch below. With no
        // prompt, no message is shown.
        const ReplaceList list = ReadReplaceList(path.toStdString());
        memoFind_->setText(ListTextToBox(list.find));
        memoReplace_->setText(ListTextToBox(list.replace));
        return true;
    } catch (const std::exception& e) {
        // The boxes stay as they were.
        if (Context().prompt) Context().prompt->ShowError(this, QString::fromStdString(e.what()));
        return false;
    }
}

bool TFormFindReplace::SaveList(const QString& path) {
    try {
        WriteReplaceList(path.toStdString(),
                         ReplaceList{BoxToListText(memoFind_), BoxToListText(memoReplace_)});
        return true;
    } catch (const std::exception& e) {
        // With no prompt, the failure is reported only by the false result.
        if (Context().prompt) Context().prompt->ShowError(this, QString::fromStdString(e.what()));
        return false;
    }
}

bool TFormFindReplace::Accept() {
    std::string lines;
    // Each mode is sent as its own flag. ModeToggled keeps at most one of them set, and all three
    // unset means plain matching that ignores case.
    AddLine(lines, FindReplaceKeys::kWildcards, Flag(buttonWildcards_->isChecked()));
    AddLine(lines, FindReplaceKeys::kCaseSensitive, Flag(buttonCase_->isChecked()));
    AddLine(lines, FindReplaceKeys::kRegex, Flag(buttonRegEx_->isChecked()));
    // The multi-line boxes go through PackLines and AppendParam under FIND and REPLACE, not
    // through AddLine like the single-line values.
    AppendParam(lines, "FIND", PackLines(memoFind_->PlainText().toStdString()));
    AppendParam(lines, "REPLACE", PackLines(memoReplace_->PlainText().toStdString()));
    return Run(lines);
}

}  // namespace tavrik
