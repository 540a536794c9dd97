/*
 * Builds a dialog for the "conditional-replace" operation: a condition group (tag, attribute,
 * relation, value) and an action group (action, value). The relation and action combos are filled
 * from that operation's own choice lists, and Accept sends their positions as numbers, so a
 * combo's index is the position of its text in the key's choices. Reset refills the tag combo from
 * the "HTML" list file and clears the rest. Choosing the action at index kRemoveAttribute hides
 * the action value field and its label.
 */
#include "html/TFormConditionalReplace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "html/ConditionalReplace.h"
#include "html/ListFileCombo.h"

namespace tavrik {

namespace {

// The action that needs no value.
constexpr int kRemoveAttribute = 3;

// Fills a combo box with the texts of a choice key of the operation, in the order of their
// numbers.
void FillChoices(QComboBox* combo, const char* key) {
    // When the operation or the key is not found, the combo is left empty. Otherwise entry i of
    // the key's choices becomes item i, which is the number Accept later sends.
    const Operation* op = Operations().Find("conditional-replace");
    const OperationKey* k = op ? op->FindKey(key) : nullptr;
    if (!k) return;
    for (const std::string& choice : k->choices) combo->addItem(QString::fromStdString(choice));
}

}  // namespace

TFormConditionalReplace::TFormConditionalReplace(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "conditional-replace", "conditionalreplace", parent) {
    setWindowTitle(tr("Conditional Replace"));
    auto* conditions = new QGroupBox(tr("Conditions"), this);
    comboTag_ = new QComboBox(conditions);
    comboTag_->setEditable(true);
    // A tag name the user types is read through currentText but is never added to the list.
    comboTag_->setInsertPolicy(QComboBox::NoInsert);
    editAttribute_ = new QLineEdit(conditions);
    comboRelation_ = new QComboBox(conditions);
    FillChoices(comboRelation_, "RELATION");
    editConditionValue_ = new QLineEdit(conditions);
    auto* conditionsForm = new QFormLayout(conditions);
    conditionsForm->addRow(tr("&Tag:"), comboTag_);
    conditionsForm->addRow(tr("&Attribute:"), editAttribute_);
    conditionsForm->addRow(tr("&Relation:"), comboRelation_);
    conditionsForm->addRow(tr("&Value:"), editConditionValue_);

    auto* actions = new QGroupBox(tr("Actions"), this);
    comboAction_ = new QComboBox(actions);
    FillChoices(comboAction_, "ACTION");
    editActionValue_ = new QLineEdit(actions);
    auto* actionsForm = new QFormLayout(actions);
    actionsForm->addRow(tr("Act&ion:"), comboAction_);
    actionsForm->addRow(tr("Va&lue:"), editActionValue_);
    // labelForField can give nullptr, which is why ActionChanged checks the label before hiding
    // it.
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
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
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
    // Called directly because setCurrentIndex(0) emits no change signal when the action was
    // already at 0. Without this call, the value field could stay hidden from an earlier use.
    ActionChanged();
}

bool TFormConditionalReplace::Accept() {
    std::string lines;
    AddLine(lines, ConditionalReplaceKeys::kTag, comboTag_->currentText());
    AddLine(lines, ConditionalReplaceKeys::kAttribute, editAttribute_->text());
    AddLine(lines, ConditionalReplaceKeys::kCondVal, editConditionValue_->text());
    AddLine(lines, ConditionalReplaceKeys::kActionVal, editActionValue_->text());
    // Relation and action are sent as decimal index numbers, not as their texts; for example, the
    // third relation is sent as "2".
    AddLine(lines, ConditionalReplaceKeys::kRelation,
            QString::number(comboRelation_->currentIndex()));
    AddLine(lines, ConditionalReplaceKeys::kAction, QString::number(comboAction_->currentIndex()));
    return Run(lines);
}

}  // namespace tavrik
