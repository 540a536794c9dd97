/*
 * Builds a form for a keyed block of code with a position, a region and a priority, then runs the
 * operation with them. Positions come from the DirectivePositions table: each combo item shows the
 * translated caption and stores the position's code as item data, and Accept sends that data. Open
 * File loads a file's text into the code editor through OpenCodeFile. Reset empties the fields,
 * selects the first position, sets the priority to 0 and puts focus on the key.
 */
#include "html/TFormAddDirectiveCode.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editors/web/CodeFileDialog.h"
#include "editors/web/THtmlCodeEditor.h"
#include "engine/ParamBlock.h"
#include "html/DirectiveCode.h"

namespace tavrik {

TFormAddDirectiveCode::TFormAddDirectiveCode(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "add-directive-code", "adddircode", parent),
      editKey_(new QLineEdit(this)),
      comboPosition_(new QComboBox(this)),
      editRegion_(new QLineEdit(this)),
      editPriority_(new QSpinBox(this)),
      buttonOpen_(new QPushButton(tr("&Open File..."), this)),
      memo_(new THtmlCodeEditor(this)) {
    setWindowTitle(tr("Add Directive Code"));
    setSizeGripEnabled(true);
    editKey_->setObjectName("EditKey");
    comboPosition_->setObjectName("ComboPosition");
    editRegion_->setObjectName("EditRegion");
    editPriority_->setObjectName("EditPriority");
    memo_->setObjectName("MemoEditor");
    buttonOpen_->setAutoDefault(false);
    // The list comes from the positions table, so its order is the order of the codes.
    for (const DirectivePosition& p : DirectivePositions()) {
        // The caption is what the user sees; the code, kept as item data, is what gets sent.
        comboPosition_->addItem(tr(std::string(p.caption).c_str()),
                                QString::fromUtf8(p.code.data(), qsizetype(p.code.size())));
    }
    // The priority accepts whole numbers from -10000 to 10000.
    editPriority_->setRange(-10000, 10000);

    auto* grid = new QGridLayout;
    // The label goes in the given column and the field in the next one. The NameField key is
    // picked by row and column / 2, so the call at row 1, column 2 registers PRIORITY.
    auto addRow = [&](int row, int column, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        const char* keys[2][2] = {{"KEY", "POSITION"}, {"REGION", "PRIORITY"}};
        NameField(keys[row][column / 2], text, field);
        label->setBuddy(field);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    };
    addRow(0, 0, tr("&Key:"), editKey_);
    addRow(0, 2, tr("&Position:"), comboPosition_);
    addRow(1, 0, tr("R&egion:"), editRegion_);
    addRow(1, 2, tr("P&riority:"), editPriority_);
    grid->addWidget(buttonOpen_, 0, 4);
    // Only the first field column grows when the dialog is resized.
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(memo_, 1);
    layout->addLayout(ButtonRow());
    resize(640, 420);

    connect(buttonOpen_, &QPushButton::clicked, this, [this] {
        QString text;
        // The editor's text is replaced only when OpenCodeFile reports success.
        if (OpenCodeFile(this, Context().prompt, text)) memo_->setText(text);
    });
}

void TFormAddDirectiveCode::Reset() {
    editKey_->clear();
    editRegion_->clear();
    comboPosition_->setCurrentIndex(0);
    editPriority_->setValue(0);
    memo_->SetPlainText(QString());
    editKey_->setFocus();
}

bool TFormAddDirectiveCode::Accept() {
    std::string lines;
    AddLine(lines, DirectiveKeys::kKey, editKey_->text());
    // The region is always written; the operation reads it only for the region positions.
    AddLine(lines, DirectiveKeys::kRegion, editRegion_->text());
    AddLine(lines, DirectiveKeys::kPriority, QString::number(editPriority_->value()));
    // The code may span many lines, so it goes through PackLines and AppendParam rather than
    // AddLine like the single-line fields.
    AppendParam(lines, "CODE", PackLines(memo_->PlainText().toStdString()));
    // This sends the selected position's code from the table, not its caption.
    AddLine(lines, DirectiveKeys::kPosition, comboPosition_->currentData().toString());
    return Run(lines);
}

}  // namespace tavrik
