/*
 * Edits a page's body tag in two ways that are kept in step: one line edit per BodyField (some
 * with colour buttons), and the whole tag as text. A field change or a click on IntelliReference
 * runs FieldChanged, which updates the IntelliReference box and rebuilds the tag with
 * BuildBodyTag. Typing in the tag runs BodyTagEdited, which parses it back into the fields with
 * ReadBodyTag and then rebuilds. readingBack_ stops that read-back from rebuilding once per field.
 * fields_ and colours_ are indexed by BodyField's value.
 */
#include "html/TFormBodyTag.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "html/HeadBodyOperations.h"
#include "html/TColourButton.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// One row of the form: the field, its label, its control name and whether it has a colour button.
struct FieldRow {
    BodyField field;
    const char* label;
    const char* name;
    bool colour;
};

// The row order is the order on the form. Reset and Fields use every entry of fields_ up to
// kBodyFieldCount, so each such field needs a row here.
constexpr FieldRow kRows[] = {
    {BodyField::Background, "Backgro&und Image:", "EditBackgroundImage", false},
    {BodyField::BgColor, "&Background:", "EditBackground", true},
    {BodyField::Text, "Te&xt:", "EditText", true},
    {BodyField::Link, "&Link:", "EditLink", true},
    {BodyField::VLink, "&Visited Link:", "EditVLink", true},
    {BodyField::ALink, "&Active Link", "EditALink", true},
    {BodyField::Style, "&Style:", "EditStyle", false},
    {BodyField::TopMargin, "&Top Margin:", "EditTopMargin", false},
    {BodyField::LeftMargin, "Le&ft Margin:", "EditLeftMargin", false},
};

// The colour buttons' control names.
const char* ColourButtonName(BodyField field) {
    switch (field) {
        case BodyField::BgColor:
            return "ColourBackground";
        case BodyField::Text:
            return "ColourText";
        case BodyField::Link:
            return "ColourLink";
        case BodyField::VLink:
            return "ColourVLink";
        case BodyField::ALink:
            return "ColourALink";
        default:
            // This fallback is reached only for fields without a colour button, and the
            // constructor asks only for rows whose colour flag is set.
            return "";
    }
}

}  // namespace

TFormBodyTag::TFormBodyTag(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "body-tag", "editbodytag", parent) {
    setWindowTitle(tr("Body Tag"));
    auto* grid = new QGridLayout;
    int row = 0;
    for (const FieldRow& r : kRows) {
        const int i = static_cast<int>(r.field);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(r.name);
        fields_[i] = edit;
        auto* label = new QLabel(tr(r.label), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (r.field == BodyField::Background) {
            buttonBrowse_ = new QPushButton(tr("B&rowse..."), this);
            buttonBrowse_->setAutoDefault(false);
            grid->addWidget(buttonBrowse_, row, 2);
            // The image row takes an extra grid row for its checkbox. Background is at row 0, the
            // checkbox at 1, Background colour at 2, and so on to Left Margin at 9, leaving row 10
            // for the body tag.
            ++row;
            checkIntelli_ = new QCheckBox(tr("Use &IntelliReference"), this);
            checkIntelli_->setObjectName("CheckUseIntelliReference");
            // The box stays off until UpdateIntelliReference finds the image file.
            checkIntelli_->setEnabled(false);
            grid->addWidget(checkIntelli_, row, 1);
        }
        if (r.colour) {
            auto* button = new TColourButton(this);
            button->setObjectName(ColourButtonName(r.field));
            colours_[i] = button;
            grid->addWidget(button, row, 2);
            // Setting the edit's text fires textChanged, so a picked colour also rebuilds the tag
            // through FieldChanged.
            connect(button, &TColourButton::colourPicked, this, [edit](const QColor& c) {
                edit->setText(QString::fromStdString(ColourToHtml(c.red(), c.green(), c.blue())));
            });
        }
        connect(edit, &QLineEdit::textChanged, this, &TFormBodyTag::FieldChanged);
        ++row;
    }
    editBodyTag_ = new QLineEdit(this);
    editBodyTag_->setObjectName("EditBodyTag");
    editBodyTag_->setMinimumWidth(380);
    auto* bodyLabel = new QLabel(tr("B&ody Tag:"), this);
    bodyLabel->setBuddy(editBodyTag_);
    grid->addWidget(bodyLabel, row, 0);
    grid->addWidget(editBodyTag_, row, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked fires only for the user, so UpdateIntelliReference's own setChecked does not trigger
    // another rebuild.
    connect(checkIntelli_, &QCheckBox::clicked, this, &TFormBodyTag::FieldChanged);
    // textEdited ignores the setText in Rebuild, so a rebuild never feeds back into BodyTagEdited.
    connect(editBodyTag_, &QLineEdit::textEdited, this, &TFormBodyTag::BodyTagEdited);
    connect(buttonBrowse_, &QPushButton::clicked, this, [this] {
        QLineEdit* image = Field(BodyField::Background);
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Open"), image->text(),
            tr("Pictures (*.gif *.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp *.svg);;"
               "All Files (*)"));
        if (!file.isEmpty()) image->setText(file);
        // This runs whether or not a file was chosen. A new name has already triggered it once
        // through textChanged.
        FieldChanged();
    });
    // Until the first Reset, the tag shows "<body>" without parsing it.
    editBodyTag_->setText("<body>");
}

TColourButton* TFormBodyTag::ColourButton(BodyField field) const {
    return colours_[static_cast<int>(field)];
}

void TFormBodyTag::Reset() {
    // Entries that are null are skipped; the others lose their colour without reporting it.
    for (TColourButton* button : colours_) {
        if (button) button->ClearColour();
    }
    // Each clear rebuilds the tag through textChanged. The tag is then set to "<body>" directly,
    // whatever those rebuilds produced.
    for (QLineEdit* edit : fields_) edit->clear();
    checkIntelli_->setChecked(false);
    UpdateIntelliReference();
    editBodyTag_->setText("<body>");
    editBodyTag_->setToolTip("<body>");
}

BodyTagFields TFormBodyTag::Fields() const {
    BodyTagFields values;
    for (int i = 0; i < kBodyFieldCount; ++i) values[i] = fields_[i]->text().toStdString();
    return values;
}

void TFormBodyTag::UpdateIntelliReference() {
    // IntelliReference needs a real image to point at; without one the box is cleared and off.
    const bool exists = RegularFileExists(Field(BodyField::Background)->text().toStdString());
    if (!exists) checkIntelli_->setChecked(false);
    checkIntelli_->setEnabled(exists);
}

void TFormBodyTag::FieldChanged() {
    UpdateIntelliReference();
    Rebuild();
}

void TFormBodyTag::Rebuild() {
    // While typed text is read back, the fields change one by one; the tag is rebuilt once, after.
    if (readingBack_) return;
    const QString tag = QString::fromStdString(BuildBodyTag(Fields(), checkIntelli_->isChecked()));
    editBodyTag_->setToolTip(tag);
    // setText would move the caret to the end, so an unchanged tag is left alone while the user
    // types.
    if (editBodyTag_->text() == tag) return;
    editBodyTag_->setText(tag);
}

void TFormBodyTag::BodyTagEdited() {
    BodyTagFields values = Fields();
    const BodyTagFields before = values;
    // Text that does not parse leaves the fields alone and the tag exactly as typed.
    if (!ReadBodyTag(editBodyTag_->text().toStdString(), values)) return;
    // The "?" that stands for the IntelliReference is not an image path: keep the image.
    const int image = static_cast<int>(BodyField::Background);
    if (checkIntelli_->isChecked() && values[image] == "?") values[image] = before[image];
    // When no field changes, the typed tag stays as it is, including attributes the dialog does
    // not know.
    if (values == before) return;
    readingBack_ = true;
    for (int i = 0; i < kBodyFieldCount; ++i)
        fields_[i]->setText(QString::fromStdString(values[i]));
    readingBack_ = false;
    // A field changed, so the tag is rebuilt: attributes the dialog does not know disappear.
    // The caret stays where the user was typing.
    const int caret = editBodyTag_->cursorPosition();
    UpdateIntelliReference();
    Rebuild();
    // The rebuilt tag can be shorter than the typed one. A caret at 40 in a rebuilt tag of length
    // 30 goes to 30.
    editBodyTag_->setCursorPosition(std::min(caret, int(editBodyTag_->text().size())));
}

bool TFormBodyTag::Accept() {
    std::string lines;
    // The tag is sent as it appears in the edit, including typed text that ReadBodyTag could not
    // parse.
    AddLine(lines, BodyTagKeys::kBodyTag, editBodyTag_->text());
    AddLine(lines, BodyTagKeys::kBgImage, Field(BodyField::Background)->text());
    AddLine(lines, BodyTagKeys::kIntelliReference, Flag(checkIntelli_->isChecked()));
    return Run(lines);
}

}  // namespace tavrik
