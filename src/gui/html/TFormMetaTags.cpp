/*
 * Collects meta tag rows for the "meta-tags" operation. Pressing Add turns the name combo, content
 * edit and type radio buttons into a row of the three-column list, and Remove deletes the selected
 * row. Reset checks the Name radio, refills the name combo from the "META" list file and empties
 * both the content and the list. Accept runs the operation once per row from the top, removing
 * each row after it succeeds.
 */
#include "html/TFormMetaTags.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "html/HeadBodyOperations.h"
#include "html/ListFileCombo.h"

namespace tavrik {

namespace {

// The columns of the list.
enum Column { kName = 0, kContent = 1, kType = 2 };

}  // namespace

TFormMetaTags::TFormMetaTags(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "meta-tags", "addchangemeta", parent) {
    setWindowTitle(tr("Meta Tags"));
    comboName_ = new QComboBox(this);
    comboName_->setEditable(true);
    comboName_->setInsertPolicy(QComboBox::NoInsert);
    editContent_ = new QLineEdit(this);
    auto* typeGroup = new QGroupBox(tr("Type"), this);
    radioName_ = new QRadioButton(tr("&Name"), typeGroup);
    radioHttpEquiv_ = new QRadioButton(tr("H&TTP-EQUIV"), typeGroup);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addWidget(radioName_);
    typeLayout->addWidget(radioHttpEquiv_);
    buttonAdd_ = new QPushButton(tr("&Add"), this);
    buttonRemove_ = new QPushButton(tr("&Remove"), this);
    buttonAdd_->setAutoDefault(false);
    buttonRemove_->setAutoDefault(false);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(3);
    list_->setHeaderLabels({tr("Name"), tr("Content"), tr("Type")});
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can be changed only through Add and Remove, never edited in place.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(kName, 150);
    list_->setColumnWidth(kContent, 150);
    list_->setColumnWidth(kType, 75);
    list_->setMinimumSize(400, 160);

    comboName_->setObjectName("ComboName");
    editContent_->setObjectName("EditContent");
    radioName_->setObjectName("RadioName");
    radioHttpEquiv_->setObjectName("RadioHTTPEQUIV");
    buttonAdd_->setObjectName("ButtonAdd");
    buttonRemove_->setObjectName("ButtonRemove");
    list_->setObjectName("ListMetaTags");

    auto* form = new QFormLayout;
    form->addRow(tr("Na&me:"), comboName_);
    form->addRow(tr("Cont&ent:"), editContent_);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(typeGroup);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(buttonAdd_);
    editButtons->addWidget(buttonRemove_);
    editButtons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(editButtons);
    layout->addWidget(list_, 1);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border

    connect(buttonAdd_, &QPushButton::clicked, this, &TFormMetaTags::AddRow);
    connect(buttonRemove_, &QPushButton::clicked, this, &TFormMetaTags::RemoveRow);
}

void TFormMetaTags::Reset() {
    radioName_->setChecked(true);
    FillFromListFile(comboName_, "META");
    editContent_->clear();
    list_->clear();
}

void TFormMetaTags::AddRow() {
    // The type column holds the text "NAME" or "HTTP-EQUIV", which Accept compares against later.
    const QString type =
        radioName_->isChecked() ? QStringLiteral("NAME") : QStringLiteral("HTTP-EQUIV");
    // Creating the item with list_ as its parent appends it as the last top-level row. Duplicates
    // and empty names are added as they are.
    auto* item = new QTreeWidgetItem(list_);
    item->setText(kName, comboName_->currentText());
    item->setText(kContent, editContent_->text());
    item->setText(kType, type);
    // Only the content is cleared, so the same name and type can be reused for the next row.
    editContent_->clear();
}

void TFormMetaTags::RemoveRow() {
    QTreeWidgetItem* item = list_->currentItem();
    // Deleting a QTreeWidgetItem removes it from its tree. Nothing happens when no row is both
    // current and selected.
    if (item && item->isSelected()) delete item;
}

bool TFormMetaTags::Accept() {
    // One run per row, so each row is its own undo level. A row that ran leaves the list, so
    // after a failing row the list holds that row and those not run yet.
    while (list_->topLevelItemCount() > 0) {
        // An empty list runs nothing and returns true. Row 0 is always the next row to run,
        // because each row that succeeds is deleted at the bottom of the loop.
        const QTreeWidgetItem* item = list_->topLevelItem(0);
        std::string lines;
        AddLine(lines, MetaTagKeys::kName, item->text(kName));
        AddLine(lines, MetaTagKeys::kValue, item->text(kContent));
        // Any type text other than "NAME" is sent as HTTP-EQUIV.
        AddLine(
            lines, "METATYPE",
            item->text(kType) == "NAME" ? QStringLiteral("NAME") : QStringLiteral("HTTP-EQUIV"));
        if (!Run(lines)) return false;
        delete list_->topLevelItem(0);
    }
    return true;
}

}  // namespace tavrik
