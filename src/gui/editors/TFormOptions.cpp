#include "editors/TFormOptions.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "base/Errors.h"
#include "common/DialogButtonRow.h"
#include "engine/Undo.h"
#include "shell/Settings.h"

namespace tavrik {

namespace {

struct ListFile {
    const char* name;
    QListWidget* TFormOptions::*list;
    QPushButton* TFormOptions::*remove;
    bool removeAlwaysEnabled;
};

const ListFile kListFiles[] = {
    {"HTML", &TFormOptions::ListHtmlTags, &TFormOptions::ButtonRemoveHtmlTag, false},
    {"META", &TFormOptions::ListMetaTags, &TFormOptions::ButtonRemoveMetaTag, false},
    {"CHARS", &TFormOptions::ListChars, &TFormOptions::ButtonRemoveChar, false},
    {"DOCTYPE", &TFormOptions::ListDocTypes, &TFormOptions::ButtonRemoveDocType, true},
};

std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

void SetItems(QListWidget* list, const std::vector<std::string>& items) {
    list->clear();
    for (const auto& item : items) list->addItem(QString::fromStdString(item));
}

bool InList(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// A page with a note, one edit, a list and its two buttons.
QWidget* ListPage(QWidget* parent, const QString& note, const QString& label, QLineEdit*& edit,
                  QListWidget*& list, QPushButton*& add, QPushButton*& remove) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    int row = 0;
    if (!note.isEmpty()) grid->addWidget(new QLabel(note, page), row++, 0, 1, 2);
    auto* l = new QLabel(label, page);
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

TFormOptions::TFormOptions(GuiContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    // General
    auto* general = new QWidget(PageControl);
    auto* form = new QGridLayout(general);
    auto* undoLabel = new QLabel(QStringLiteral("Number of &Undo Levels:"), general);
    EditUndoLevels = new QLineEdit(general);
    EditUndoLevels->setMaximumWidth(60);
    undoLabel->setBuddy(EditUndoLevels);
    UpDownUp = new QToolButton(general);
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownDown = new QToolButton(general);
    UpDownDown->setArrowType(Qt::DownArrow);
    auto* undoRow = new QHBoxLayout;
    undoRow->setSpacing(0);
    undoRow->addWidget(EditUndoLevels);
    undoRow->addWidget(UpDownUp);
    undoRow->addWidget(UpDownDown);
    undoRow->addStretch();
    form->addWidget(undoLabel, 0, 0);
    form->addLayout(undoRow, 0, 1, 1, 2);
    auto browserRow = [&](int row, const QString& text, QLineEdit*& edit, QPushButton*& browse) {
        auto* l = new QLabel(text, general);
        edit = new QLineEdit(general);
        l->setBuddy(edit);
        browse = new QPushButton(QStringLiteral("&Browse..."), general);
        form->addWidget(l, row, 0);
        form->addWidget(edit, row, 1);
        form->addWidget(browse, row, 2);
    };
    browserRow(1, QStringLiteral("Browser &1:"), EditBrowser1, ButtonBrowse1);
    browserRow(2, QStringLiteral("Browser &2:"), EditBrowser2, ButtonBrowse2);
    form->setRowStretch(3, 1);
    form->setColumnStretch(1, 1);
    PageControl->addTab(general, QStringLiteral("General"));

    const QString listNote = QStringLiteral("The following tags will be listed in dialog boxes");
    PageControl->addTab(ListPage(PageControl, listNote, QStringLiteral("&Tag:"), EditHtmlTag,
                                 ListHtmlTags, ButtonAddHtmlTag, ButtonRemoveHtmlTag),
                        QStringLiteral("HTML Tags"));
    PageControl->addTab(ListPage(PageControl, listNote, QStringLiteral("&Tag:"), EditMetaTag,
                                 ListMetaTags, ButtonAddMetaTag, ButtonRemoveMetaTag),
                        QStringLiteral("META Tags"));

    // Special characters: two edits.
    auto* chars = new QWidget(PageControl);
    auto* charGrid = new QGridLayout(chars);
    auto* entityLabel = new QLabel(QStringLiteral("&Entity:"), chars);
    EditEntity = new QLineEdit(chars);
    entityLabel->setBuddy(EditEntity);
    auto* symbolLabel = new QLabel(QStringLiteral("&Symbol:"), chars);
    EditSymbol = new QLineEdit(chars);
    symbolLabel->setBuddy(EditSymbol);
    ButtonAddChar = new QPushButton(QStringLiteral("&Add"), chars);
    ListChars = new QListWidget(chars);
    ButtonRemoveChar = new QPushButton(QStringLiteral("&Remove"), chars);
    charGrid->addWidget(entityLabel, 0, 0);
    charGrid->addWidget(EditEntity, 0, 1);
    charGrid->addWidget(symbolLabel, 1, 0);
    charGrid->addWidget(EditSymbol, 1, 1);
    charGrid->addWidget(ButtonAddChar, 1, 2);
    charGrid->addWidget(ListChars, 2, 0, 1, 2);
    charGrid->addWidget(ButtonRemoveChar, 2, 2, Qt::AlignTop);
    PageControl->addTab(chars, QStringLiteral("Special Characters"));

    PageControl->addTab(
        ListPage(PageControl,
                 QStringLiteral("These DOCTYPEs will appear in the change DOCTYPE dialog box"),
                 QStringLiteral("&DOCTYPE:"), EditDocType, ListDocTypes, ButtonAddDocType,
                 ButtonRemoveDocType),
        QStringLiteral("DOCTYPEs"));

    const DialogButtonRow buttonRow = MakeDialogButtonRow(this, /*withHelp=*/true);
    ButtonOK = buttonRow.ok;
    ButtonCancel = buttonRow.cancel;
    ButtonHelp = buttonRow.help;
    layout->addLayout(buttonRow.layout);
    resize(520, 380);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormOptions::Ok);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(QStringLiteral("customisingtavrik"));
    });
    connect(UpDownUp, &QToolButton::clicked, this, [this] { StepUndo(1); });
    connect(UpDownDown, &QToolButton::clicked, this, [this] { StepUndo(-1); });
    connect(ButtonBrowse1, &QPushButton::clicked, this, [this] { Browse(EditBrowser1); });
    connect(ButtonBrowse2, &QPushButton::clicked, this, [this] { Browse(EditBrowser2); });
    connect(ButtonAddHtmlTag, &QPushButton::clicked, this,
            [this] { AddLowerCased(EditHtmlTag, ListHtmlTags, ButtonRemoveHtmlTag, true); });
    connect(ButtonAddMetaTag, &QPushButton::clicked, this,
            [this] { AddLowerCased(EditMetaTag, ListMetaTags, ButtonRemoveMetaTag, true); });
    connect(ButtonAddDocType, &QPushButton::clicked, this,
            [this] { AddLowerCased(EditDocType, ListDocTypes, ButtonRemoveDocType, false); });
    connect(ButtonAddChar, &QPushButton::clicked, this, &TFormOptions::AddChar);
    connect(ButtonRemoveHtmlTag, &QPushButton::clicked, this,
            [this] { Remove(ListHtmlTags, ButtonRemoveHtmlTag, false); });
    connect(ButtonRemoveMetaTag, &QPushButton::clicked, this,
            [this] { Remove(ListMetaTags, ButtonRemoveMetaTag, false); });
    connect(ButtonRemoveChar, &QPushButton::clicked, this,
            [this] { Remove(ListChars, ButtonRemoveChar, false); });
    connect(ButtonRemoveDocType, &QPushButton::clicked, this,
            [this] { Remove(ListDocTypes, ButtonRemoveDocType, true); });
    for (const auto& f : kListFiles) (this->*f.remove)->setEnabled(f.removeAlwaysEnabled);
}

void TFormOptions::showEvent(QShowEvent* event) {
    const std::string undo = ReadSetting("OPTIONS", "UNDO");
    if (!undo.empty()) EditUndoLevels->setText(QString::fromStdString(undo));
    for (const auto& f : kListFiles) {
        QListWidget* list = this->*f.list;
        // A missing file keeps what the list showed last time.
        std::vector<std::string> items = Items(list);
        LoadListFile(f.name, items);
        SetItems(list, items);
        if (list->count() > 0) (this->*f.remove)->setEnabled(true);
    }
    EditBrowser1->setText(QString::fromStdString(ReadSetting("OPTIONS", "BROWSER1")));
    EditBrowser2->setText(QString::fromStdString(ReadSetting("OPTIONS", "BROWSER2")));
    QDialog::showEvent(event);
}

void TFormOptions::Ok() {
    const QString typed = EditUndoLevels->text().trimmed();
    bool isNumber = false;
    const int levels = typed.toInt(&isNumber);
    if (!isNumber || levels < 0 || levels > 100) {
        context_.prompt->ShowError(
            this, QStringLiteral("'%1' is not a whole number from 0 to 100. Please enter the "
                                 "number of undo levels again.")
                      .arg(EditUndoLevels->text()));
        PageControl->setCurrentIndex(0);
        EditUndoLevels->setFocus();
        EditUndoLevels->selectAll();
        return;
    }
    try {
        WriteSetting("OPTIONS", "UNDO", std::to_string(levels));
        if (context_.undo) context_.undo->SetLevels(levels);
        for (const auto& f : kListFiles) SaveListFile(f.name, Items(this->*f.list));
        WriteSetting("OPTIONS", "BROWSER1", EditBrowser1->text().toStdString());
        WriteSetting("OPTIONS", "BROWSER2", EditBrowser2->text().toStdString());
    } catch (const std::exception& e) {
        context_.prompt->ShowError(this, QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TFormOptions::AddLowerCased(QLineEdit* edit, QListWidget* list, QPushButton* remove,
                                 bool lower) {
    const QString text = lower ? edit->text().toLower() : edit->text();
    if (!text.isEmpty() && !InList(list, text)) {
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
    if (EditEntity->text().isEmpty() || EditSymbol->text().isEmpty()) return;
    const QString entry = EditEntity->text() + '=' + EditSymbol->text();
    if (!InList(ListChars, entry)) {
        ListChars->addItem(entry);
        ListChars->setCurrentRow(ListChars->count() - 1);
        EditEntity->clear();
        EditSymbol->clear();
        EditEntity->setFocus();
        ButtonRemoveChar->setEnabled(true);
    } else {
        EditEntity->selectAll();
        EditEntity->setFocus();
    }
}

void TFormOptions::Remove(QListWidget* list, QPushButton* remove, bool keepEnabled) {
    const int row = list->currentRow();
    if (row < 0 || !list->currentItem() || !list->currentItem()->isSelected()) return;
    delete list->takeItem(row);
    if (list->count() > 0) list->setCurrentRow(qMin(row, list->count() - 1));
    if (list->count() == 0 && !keepEnabled) remove->setEnabled(false);
}

void TFormOptions::Browse(QLineEdit* edit) {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Choose a Browser"), edit->text(),
                                     QStringLiteral("Programs (*);;All Files (*)"));
    if (!path.isEmpty()) edit->setText(path);
}

void TFormOptions::StepUndo(int delta) {
    bool ok = false;
    int value = EditUndoLevels->text().trimmed().toInt(&ok);
    if (!ok) value = 0;
    EditUndoLevels->setText(QString::number(qBound(0, value + delta, 100)));
}

}  // namespace tavrik
