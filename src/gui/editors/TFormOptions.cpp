/*
 * The Options dialog: a General tab of program settings and four tabs of lists (HTML tags, META
 * tags, special characters, DOCTYPEs). Each show by the program reloads every control from the
 * settings store and the list files. Ok checks the undo levels and the memory budget, then writes
 * every setting and list and applies the undo levels and picture limits. The list tabs are handled
 * alike through kListFiles, which pairs each list file's name with the accessors of its list and
 * its Remove button.
 */
#include "editors/TFormOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <vector>

#include "base/Errors.h"
#include "common/DialogButtonRow.h"
#include "common/DialogFocus.h"
#include "shell/RunSettings.h"
#include "shell/Settings.h"
#include "undo/Undo.h"

namespace tavrik {

namespace {

// A list tab as the load, save and enable loops see it: the name given to LoadListFile and
// SaveListFile, and member-function pointers to the tab's list and Remove button.
struct ListFile {
    const char* name;
    QListWidget* (TFormOptions::*list)() const;
    QPushButton* (TFormOptions::*remove)() const;
    // The Remove button's state when the dialog is built, before any list is loaded.
    bool removeAlwaysEnabled;
};

// The order here is the order the files are loaded and saved in; only the DOCTYPE row starts with
// Remove enabled.
const ListFile kListFiles[] = {
    {"HTML", &TFormOptions::ListHtmlTags, &TFormOptions::ButtonRemoveHtmlTag, false},
    {"META", &TFormOptions::ListMetaTags, &TFormOptions::ButtonRemoveMetaTag, false},
    {"CHARS", &TFormOptions::ListChars, &TFormOptions::ButtonRemoveChar, false},
    {"DOCTYPE", &TFormOptions::ListDocTypes, &TFormOptions::ButtonRemoveDocType, true},
};

// Texts in row order, so a list that is saved and loaded again keeps its order.
std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

// Clears first, so the items replace the list rather than add to it.
void SetItems(QListWidget* list, const std::vector<std::string>& items) {
    list->clear();
    for (const auto& item : items) list->addItem(QString::fromStdString(item));
}

bool InList(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        // The comparison ignores case, so "Title" counts as present when "title" is listed; a
        // special character's whole "entity=symbol" entry is compared.
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// A page with a note, one edit, a list and its two buttons.
QWidget* ListPage(QWidget* parent, const QString& note, const QString& label, QLineEdit*& edit,
                  QListWidget*& list, QPushButton*& add, QPushButton*& remove) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    // With a note the rows are: note, caption, edit with Add, then the list over two rows with
    // Remove at its top; without a note each moves up one row.
    int row = 0;
    if (!note.isEmpty()) grid->addWidget(new QLabel(note, page), row++, 0, 1, 2);
    auto* l = new QLabel(label, page);
    // The out-parameters receive the new controls, so the caller's members point at them once this
    // returns.
    edit = new QLineEdit(page);
    l->setBuddy(edit);
    grid->addWidget(l, row++, 0, 1, 2);
    grid->addWidget(edit, row, 0);
    add = new QPushButton(QStringLiteral("&Add"), page);
    grid->addWidget(add, row++, 1);
    list = new QListWidget(page);
    grid->addWidget(list, row, 0, 2, 1);
    remove = new QPushButton(QStringLiteral("&Remove"), page);
    grid->addWidget(remove, row, 1, Qt::AlignTop);
    return page;
}

}  // namespace

// Builds every tab and wires the buttons; the values are left for showEvent to fill.
TFormOptions::TFormOptions(GuiContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    pageControl_ = new QTabWidget(this);
    layout->addWidget(pageControl_);

    // General
    auto* general = new QWidget(pageControl_);
    auto* form = new QGridLayout(general);
    // An edit with two arrow buttons rather than a spin box, so any typed count is kept; the
    // arrows go through StepUndo.
    auto* undoLabel = new QLabel(QStringLiteral("Number of &Undo Levels:"), general);
    editUndoLevels_ = new QLineEdit(general);
    editUndoLevels_->setMaximumWidth(60);
    undoLabel->setBuddy(editUndoLevels_);
    upDownUp_ = new QToolButton(general);
    upDownUp_->setArrowType(Qt::UpArrow);
    upDownDown_ = new QToolButton(general);
    upDownDown_->setArrowType(Qt::DownArrow);
    auto* undoRow = new QHBoxLayout;
    undoRow->setSpacing(0);
    undoRow->addWidget(editUndoLevels_);
    undoRow->addWidget(upDownUp_);
    undoRow->addWidget(upDownDown_);
    undoRow->addStretch();
    form->addWidget(undoLabel, 0, 0);
    form->addLayout(undoRow, 0, 1, 1, 2);
    // Captures the General page and its grid by reference; it is called only while the constructor
    // runs.
    auto browserRow = [&](int row, const QString& text, QLineEdit*& edit, QPushButton*& browse) {
        auto* l = new QLabel(text, general);
        edit = new QLineEdit(general);
        l->setBuddy(edit);
        browse = new QPushButton(QStringLiteral("&Browse..."), general);
        form->addWidget(l, row, 0);
        form->addWidget(edit, row, 1);
        form->addWidget(browse, row, 2);
    };
    browserRow(1, QStringLiteral("Browser &1:"), editBrowser1_, buttonBrowse1_);
    browserRow(2, QStringLiteral("Browser &2:"), editBrowser2_, buttonBrowse2_);
    // How runs treat the files they rewrite (both off by default, as the program always did).
    checkKeepDates_ = new QCheckBox(QStringLiteral("Keep file &dates"), general);
    checkKeepDates_->setToolTip(QStringLiteral("Rewritten files keep their modification time"));
    form->addWidget(checkKeepDates_, 3, 0, 1, 3);
    auto* lineEndsLabel = new QLabel(QStringLiteral("&Line ends of rewritten pages:"), general);
    comboLineEnds_ = new QComboBox(general);
    comboLineEnds_->addItems({QStringLiteral("CR LF"), QStringLiteral("Keep each line's own")});
    lineEndsLabel->setBuddy(comboLineEnds_);
    form->addWidget(lineEndsLabel, 4, 0);
    form->addWidget(comboLineEnds_, 4, 1);
    // How many pages a text run works on at once; they are still put in place in order.
    auto* jobsLabel = new QLabel(QStringLiteral("Parallel &jobs:"), general);
    spinJobs_ = new QSpinBox(general);
    // 0 is shown as "One per core" through the special value text.
    spinJobs_->setRange(0, kMostJobs);
    spinJobs_->setSpecialValueText(QStringLiteral("One per core"));
    spinJobs_->setToolTip(
        QStringLiteral("Pages worked on at once; they are still saved in the order of the list"));
    jobsLabel->setBuddy(spinJobs_);
    form->addWidget(jobsLabel, 5, 0);
    form->addWidget(spinJobs_, 5, 1, Qt::AlignLeft);
    // How large a picture may be opened, so that a crafted or huge file cannot take the
    // machine's memory.
    const PictureLimits defaults = DefaultPictureLimits();
    auto* pixelsLabel = new QLabel(QStringLiteral("Largest &picture (megapixels):"), general);
    spinMaxMegapixels_ = new QSpinBox(general);
    // 0 means the default; the special text shows the default in whole megapixels, e.g. 50'000'000
    // pixels reads "Default (50)".
    spinMaxMegapixels_->setRange(0, kMostMegapixels);
    spinMaxMegapixels_->setSpecialValueText(
        QStringLiteral("Default (%1)").arg(defaults.maxPixels / 1'000'000));
    spinMaxMegapixels_->setToolTip(
        QStringLiteral("Larger pictures are refused before they are opened"));
    pixelsLabel->setBuddy(spinMaxMegapixels_);
    form->addWidget(pixelsLabel, 6, 0);
    form->addWidget(spinMaxMegapixels_, 6, 1, Qt::AlignLeft);
    auto* memoryLabel = new QLabel(QStringLiteral("Picture &memory budget:"), general);
    editMemoryLimit_ = new QLineEdit(general);
    // Shifting by 20 turns bytes into MB: a budget of 4 GB shows 4096.
    editMemoryLimit_->setPlaceholderText(
        QStringLiteral("Default: a third of memory (%1 MB)").arg(defaults.memoryBudget >> 20));
    editMemoryLimit_->setToolTip(
        QStringLiteral("Memory the pictures being worked on may take together, e.g. 2G or "
                       "512M; a picture that needs more is refused"));
    memoryLabel->setBuddy(editMemoryLimit_);
    form->addWidget(memoryLabel, 7, 0);
    form->addWidget(editMemoryLimit_, 7, 1, 1, 2);
    // The stretch under the last row keeps the controls at the top of the tab.
    form->setRowStretch(8, 1);
    form->setColumnStretch(1, 1);
    pageControl_->addTab(general, QStringLiteral("General"));

    // One note serves both tag tabs.
    const QString listNote = QStringLiteral("The following tags will be listed in dialog boxes");
    pageControl_->addTab(ListPage(pageControl_, listNote, QStringLiteral("&Tag:"), editHtmlTag_,
                                  listHtmlTags_, buttonAddHtmlTag_, buttonRemoveHtmlTag_),
                         QStringLiteral("HTML Tags"));
    pageControl_->addTab(ListPage(pageControl_, listNote, QStringLiteral("&Tag:"), editMetaTag_,
                                  listMetaTags_, buttonAddMetaTag_, buttonRemoveMetaTag_),
                         QStringLiteral("META Tags"));

    // Special characters: two edits.
    auto* chars = new QWidget(pageControl_);
    // Entity and symbol are added together by AddChar as one "entity=symbol" entry.
    auto* charGrid = new QGridLayout(chars);
    auto* entityLabel = new QLabel(QStringLiteral("&Entity:"), chars);
    editEntity_ = new QLineEdit(chars);
    entityLabel->setBuddy(editEntity_);
    auto* symbolLabel = new QLabel(QStringLiteral("&Symbol:"), chars);
    editSymbol_ = new QLineEdit(chars);
    symbolLabel->setBuddy(editSymbol_);
    buttonAddChar_ = new QPushButton(QStringLiteral("&Add"), chars);
    listChars_ = new QListWidget(chars);
    buttonRemoveChar_ = new QPushButton(QStringLiteral("&Remove"), chars);
    charGrid->addWidget(entityLabel, 0, 0);
    charGrid->addWidget(editEntity_, 0, 1);
    charGrid->addWidget(symbolLabel, 1, 0);
    charGrid->addWidget(editSymbol_, 1, 1);
    charGrid->addWidget(buttonAddChar_, 1, 2);
    charGrid->addWidget(listChars_, 2, 0, 1, 2);
    charGrid->addWidget(buttonRemoveChar_, 2, 2, Qt::AlignTop);
    pageControl_->addTab(chars, QStringLiteral("Special Characters"));

    pageControl_->addTab(
        ListPage(pageControl_,
                 QStringLiteral("These DOCTYPEs will appear in the change DOCTYPE dialog box"),
                 QStringLiteral("&DOCTYPE:"), editDocType_, listDocTypes_, buttonAddDocType_,
                 buttonRemoveDocType_),
        QStringLiteral("DOCTYPEs"));

    // No Preview button here: the dialog runs no operation.
    const DialogButtonRow buttonRow = MakeDialogButtonRow(this, /*withHelp=*/true);
    buttonOK_ = buttonRow.ok;
    buttonCancel_ = buttonRow.cancel;
    buttonHelp_ = buttonRow.help;
    layout->addLayout(buttonRow.layout);
    resize(520, 440);

    connect(buttonOK_, &QPushButton::clicked, this, &TFormOptions::Ok);
    connect(buttonHelp_, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(QStringLiteral("customisingtavrik"));
    });
    connect(upDownUp_, &QToolButton::clicked, this, [this] { StepUndo(1); });
    connect(upDownDown_, &QToolButton::clicked, this, [this] { StepUndo(-1); });
    connect(buttonBrowse1_, &QPushButton::clicked, this, [this] { Browse(editBrowser1_); });
    connect(buttonBrowse2_, &QPushButton::clicked, this, [this] { Browse(editBrowser2_); });
    // HTML and META tags are stored lower-cased; DOCTYPEs keep the case as typed.
    connect(buttonAddHtmlTag_, &QPushButton::clicked, this,
            [this] { AddLowerCased(editHtmlTag_, listHtmlTags_, buttonRemoveHtmlTag_, true); });
    connect(buttonAddMetaTag_, &QPushButton::clicked, this,
            [this] { AddLowerCased(editMetaTag_, listMetaTags_, buttonRemoveMetaTag_, true); });
    connect(buttonAddDocType_, &QPushButton::clicked, this,
            [this] { AddLowerCased(editDocType_, listDocTypes_, buttonRemoveDocType_, false); });
    connect(buttonAddChar_, &QPushButton::clicked, this, &TFormOptions::AddChar);
    connect(buttonRemoveHtmlTag_, &QPushButton::clicked, this,
            [this] { Remove(listHtmlTags_, buttonRemoveHtmlTag_, false); });
    connect(buttonRemoveMetaTag_, &QPushButton::clicked, this,
            [this] { Remove(listMetaTags_, buttonRemoveMetaTag_, false); });
    connect(buttonRemoveChar_, &QPushButton::clicked, this,
            [this] { Remove(listChars_, buttonRemoveChar_, false); });
    connect(buttonRemoveDocType_, &QPushButton::clicked, this,
            [this] { Remove(listDocTypes_, buttonRemoveDocType_, true); });
    // The initial Remove states come from the table; showEvent enables a button once its list has
    // items.
    for (const auto& f : kListFiles) (this->*f.remove)()->setEnabled(f.removeAlwaysEnabled);
}

// Each show by the program reloads every control, so values typed before a Cancel are not shown
// again.
void TFormOptions::showEvent(QShowEvent* event) {
    // The window system showing the dialog again (after a minimise) keeps what was typed.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    const std::string undo = ReadSetting("OPTIONS", "UNDO");
    // An empty UNDO setting leaves the edit's text as it was.
    if (!undo.empty()) editUndoLevels_->setText(QString::fromStdString(undo));
    for (const auto& f : kListFiles) {
        QListWidget* list = (this->*f.list)();
        // A missing file keeps what the list showed last time.
        std::vector<std::string> items = Items(list);
        LoadListFile(f.name, items);
        SetItems(list, items);
        // This only enables: an empty list leaves its button as it was, so the DOCTYPE button
        // stays enabled.
        if (list->count() > 0) (this->*f.remove)()->setEnabled(true);
    }
    editBrowser1_->setText(QString::fromStdString(ReadSetting("OPTIONS", "BROWSER1")));
    editBrowser2_->setText(QString::fromStdString(ReadSetting("OPTIONS", "BROWSER2")));
    checkKeepDates_->setChecked(ReadSettingFlag("OPTIONS", kKeepDatesKey));
    // Any stored value other than "KEEP", a missing one included, selects CR LF.
    comboLineEnds_->setCurrentIndex(ReadSetting("OPTIONS", kLineEndsKey) == "KEEP" ? 1 : 0);
    spinJobs_->setValue(JobsFromSetting(ReadSetting("OPTIONS", kJobsKey)));
    const PictureLimits limits = PictureLimitsFromSettings();
    // Whole megapixels by integer division, so a limit of 2'500'000 pixels shows 2.
    spinMaxMegapixels_->setValue(static_cast<int>(limits.maxPixels / 1'000'000));
    // The stored text is shown only when the limits carry a nonzero budget; otherwise the edit is
    // left empty and shows the default as its placeholder.
    editMemoryLimit_->setText(limits.memoryBudget
                                  ? QString::fromStdString(ReadSetting("OPTIONS", kMemoryLimitKey))
                                  : QString());
    FocusFirstInput(this);
    QDialog::showEvent(event);
}

void TFormOptions::Ok() {
    // Any whole number from 0 up is accepted and stored as typed; the up-down control alone
    // stops at 100.
    const QString typed = editUndoLevels_->text();
    bool isNumber = false;
    // Surrounding blanks are ignored: " 12 " passes, while "1.5", "-3" and an empty edit are
    // refused.
    const qlonglong value = typed.trimmed().toLongLong(&isNumber);
    if (!isNumber || value < 0) {
        context_.prompt->ShowError(
            this, QStringLiteral("'%1' is not a whole number of 0 or more. Please enter the "
                                 "number of undo levels again.")
                      .arg(typed));
        // Both checks switch to the General tab first, since OK may be pressed while another tab
        // is showing.
        pageControl_->setCurrentIndex(0);
        editUndoLevels_->setFocus();
        editUndoLevels_->selectAll();
        return;
    }
    // Values past the int range are capped for SetLevels: 5000000000 gives 2147483647, while the
    // setting keeps "5000000000".
    const int levels = int(qMin<qlonglong>(value, std::numeric_limits<int>::max()));
    const QString memory = editMemoryLimit_->text().trimmed();
    // Empty is allowed and means the default budget; anything ParseByteSize rejects keeps the
    // dialog open.
    if (!memory.isEmpty() && !ParseByteSize(memory.toStdString())) {
        context_.prompt->ShowError(
            this, QStringLiteral("'%1' is not a memory size such as 2G or 512M. Please enter the "
                                 "picture memory budget again, or leave it empty for the "
                                 "default.")
                      .arg(memory));
        pageControl_->setCurrentIndex(0);
        editMemoryLimit_->setFocus();
        editMemoryLimit_->selectAll();
        return;
    }
    // A throw stops the writes where it happens; those already made remain, the error is shown and
    // the dialog stays open.
    try {
        // The text is stored as typed, blanks included, not as the parsed number.
        WriteSetting("OPTIONS", "UNDO", typed.toStdString());
        // Applied only when the context has an undo store; the setting is written either way.
        if (context_.undo) context_.undo->SetLevels(levels);
        for (const auto& f : kListFiles) SaveListFile(f.name, Items((this->*f.list)()));
        WriteSetting("OPTIONS", "BROWSER1", editBrowser1_->text().toStdString());
        WriteSetting("OPTIONS", "BROWSER2", editBrowser2_->text().toStdString());
        WriteSettingFlag("OPTIONS", kKeepDatesKey, checkKeepDates_->isChecked());
        WriteSetting("OPTIONS", kLineEndsKey,
                     comboLineEnds_->currentIndex() == 1 ? "KEEP" : "CRLF");
        WriteSetting("OPTIONS", kJobsKey, std::to_string(spinJobs_->value()));
        WriteSetting("OPTIONS", kMaxMegapixelsKey, std::to_string(spinMaxMegapixels_->value()));
        WriteSetting("OPTIONS", kMemoryLimitKey, memory.toStdString());
        // The limits are read back from the settings just written and then applied, so the stored
        // text and the limits in use agree.
        SetPictureLimits(PictureLimitsFromSettings());
    } catch (const std::exception& e) {
        context_.prompt->ShowError(this, QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TFormOptions::AddLowerCased(QLineEdit* edit, QListWidget* list, QPushButton* remove,
                                 bool lower) {
    // Empty text or an entry already in the list (in any case) adds nothing; the text is selected
    // for retyping instead.
    const QString text = lower ? edit->text().toLower() : edit->text();
    if (!text.isEmpty() && !InList(list, text)) {
        // The new row becomes current, so a Remove right after it removes that row.
        list->addItem(text);
        list->setCurrentRow(list->count() - 1);
        edit->clear();
        edit->setFocus();
        remove->setEnabled(true);
    } else {
        edit->selectAll();
        edit->setFocus();
    }
}

void TFormOptions::AddChar() {
    // Both parts are needed; with either empty nothing happens and no message is shown.
    if (editEntity_->text().isEmpty() || editSymbol_->text().isEmpty()) return;
    // Entity "copy" and symbol "©" become "copy=©".
    const QString entry = editEntity_->text() + '=' + editSymbol_->text();
    if (!InList(listChars_, entry)) {
        listChars_->addItem(entry);
        listChars_->setCurrentRow(listChars_->count() - 1);
        editEntity_->clear();
        editSymbol_->clear();
        editEntity_->setFocus();
        buttonRemoveChar_->setEnabled(true);
    } else {
        editEntity_->selectAll();
        editEntity_->setFocus();
    }
}

void TFormOptions::Remove(QListWidget* list, QPushButton* remove, bool keepEnabled) {
    const int row = list->currentRow();
    // Only a current item that is also selected is removed; with no selection the button does
    // nothing.
    if (row < 0 || !list->currentItem() || !list->currentItem()->isSelected()) return;
    delete list->takeItem(row);
    // The next row becomes current, or the last one when the last row was removed: of three rows,
    // removing row 2 makes row 1 current.
    if (list->count() > 0) list->setCurrentRow(qMin(row, list->count() - 1));
    // Every list's "&Remove" goes grey once the list is empty; only the DOCTYPE page's starts
    // enabled.
    (void)keepEnabled;
    if (list->count() == 0) remove->setEnabled(false);
}

void TFormOptions::Browse(QLineEdit* edit) {
    // The file dialog starts at the edit's current text; a cancelled dialog returns an empty path,
    // which leaves the edit unchanged.
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Choose a Browser"), edit->text(),
                                     QStringLiteral("Programs (*);;All Files (*)"));
    if (!path.isEmpty()) edit->setText(path);
}

void TFormOptions::StepUndo(int delta) {
    bool ok = false;
    // Text that is not a number counts as 0, and the result is held to 0..100: "abc" stepped up
    // gives 1, and "250" stepped up gives 100.
    int value = editUndoLevels_->text().trimmed().toInt(&ok);
    if (!ok) value = 0;
    editUndoLevels_->setText(QString::number(qBound(0, value + delta, 100)));
}

}  // namespace tavrik
