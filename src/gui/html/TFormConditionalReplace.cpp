#include "html/TFormConditionalReplace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "html/ListFileCombo.h"

namespace tavrik {

namespace {

// The relations in the order of their RELATION numbers.
constexpr const char* kRelations[] = {"is", "is not", "starts with", "ends with", "contains"};
// The actions in the order of their ACTION numbers.
constexpr const char* kActions[] = {"change it to", "add code to start", "add code to end",
                                    "remove the attribute", "remove the tag"};
// The action that needs no value.
constexpr int kRemoveAttribute = 3;

}  // namespace

TFormConditionalReplace::TFormConditionalReplace(const GuiContext& context, QWidget* parent)
    : TWebDialog(context, "conditional-replace", "conditionalreplace", parent) {
    setWindowTitle(tr("Conditional Replace"));
    auto* conditions = new QGroupBox(tr("Conditions"), this);
    comboTag_ = new QComboBox(conditions);
    comboTag_->setEditable(true);
    comboTag_->setInsertPolicy(QComboBox::NoInsert);
    editAttribute_ = new QLineEdit(conditions);
    comboRelation_ = new QComboBox(conditions);
    for (const char* r : kRelations) comboRelation_->addItem(tr(r));
    editConditionValue_ = new QLineEdit(conditions);
    auto* conditionsForm = new QFormLayout(conditions);
    conditionsForm->addRow(tr("&Tag:"), comboTag_);
    conditionsForm->addRow(tr("&Attribute:"), editAttribute_);
    conditionsForm->addRow(tr("&Relation:"), comboRelation_);
    conditionsForm->addRow(tr("&Value:"), editConditionValue_);

    auto* actions = new QGroupBox(tr("Actions"), this);
    comboAction_ = new QComboBox(actions);
    for (const char* a : kActions) comboAction_->addItem(tr(a));
    editActionValue_ = new QLineEdit(actions);
    auto* actionsForm = new QFormLayout(actions);
    actionsForm->addRow(tr("A&ction:"), comboAction_);
    actionsForm->addRow(tr("Va&lue:"), editActionValue_);
    labelActionValue_ = actionsForm->labelForField(editActionValue_);

    comboTag_->setObjectName("ComboTag");
    editAttribute_->setObjectName("EditAttribute");
    comboRelation_->setObjectName("ComboRelation");
    editConditionValue_->setObjectName("EditConditionValue");
    comboAction_->setObjectName("ComboAction");
    editActionValue_->setObjectName("EditActionValue");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(actions);
    layout->addLayout(ButtonRow());
    setMinimumWidth(380);

    connect(comboAction_, &QComboBox::currentIndexChanged, this,
            &TFormConditionalReplace::ActionChanged);
}

void TFormConditionalReplace::ActionChanged() {
    const bool needsValue = comboAction_->currentIndex() != kRemoveAttribute;
    editActionValue_->setVisible(needsValue);
    if (labelActionValue_) labelActionValue_->setVisible(needsValue);
}

void TFormConditionalReplace::Reset() {
    FillFromListFile(comboTag_, "HTML");
    editAttribute_->clear();
    editConditionValue_->clear();
    editActionValue_->clear();
    comboRelation_->setCurrentIndex(0);
    comboAction_->setCurrentIndex(0);
    ActionChanged();
}

bool TFormConditionalReplace::Accept() {
    std::string lines;
    AddLine(lines, "TAG", comboTag_->currentText());
    AddLine(lines, "ATTRIBUTE", editAttribute_->text());
    AddLine(lines, "CONDVAL", editConditionValue_->text());
    AddLine(lines, "ACTIONVAL", editActionValue_->text());
    AddLine(lines, "RELATION", QString::number(comboRelation_->currentIndex()));
    AddLine(lines, "ACTION", QString::number(comboAction_->currentIndex()));
    return Run(lines);
}

}  // namespace tavrik
