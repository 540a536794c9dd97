#include "audio/TFormEditOggVorbisComments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>

#include "audio/OggComments.h"

namespace tavrik {

namespace {

QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// "&Title:" for the row captioned "Title:"; Track, Album and Comment take other letters
// because Title, Artist and Cancel hold theirs.
QString RowCaption(std::string_view caption) {
    QString text = Latin(caption);
    if (text == QLatin1String("Track:")) return QStringLiteral("T&rack:");
    if (text == QLatin1String("Comment:")) return QStringLiteral("Co&mment:");
    if (text == QLatin1String("Album:")) return QStringLiteral("A&lbum:");
    return QLatin1Char('&') + text;
}

}  // namespace

TFormEditOggVorbisComments::TFormEditOggVorbisComments(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "edit-ogg-comments", "editoggcomments", parent) {
    setWindowTitle(tr("Edit Ogg Vorbis Comments"));
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");

    // "Standard Tags": one row of box and input per standard field.
    auto* standard = new QWidget;
    auto* grid = new QGridLayout(standard);
    int row = 0;
    for (const OggStandardField& field : OggStandardFields()) {
        auto* box = new QCheckBox(RowCaption(field.caption), standard);
        box->setObjectName(QStringLiteral("Check") + Latin(field.key));
        QLineEdit* edit = nullptr;
        QWidget* input = nullptr;
        if (field.key == "GENRE") {
            // Free text with no list of its own: Ogg genres are not numbered.
            comboGenre_ = new QComboBox(standard);
            comboGenre_->setEditable(true);
            comboGenre_->setInsertPolicy(QComboBox::NoInsert);
            edit = comboGenre_->lineEdit();
            input = comboGenre_;
        } else {
            edit = new QLineEdit(standard);
            input = edit;
        }
        input->setObjectName(QStringLiteral("Edit") + Latin(field.key));
        // Typing into a field means it is to be set: its box is ticked (and shows it).
        connect(edit, &QLineEdit::textEdited, box, [box] { box->setChecked(true); });
        grid->addWidget(box, row, 0);
        grid->addWidget(input, row, 1);
        checks_.push_back(box);
        edits_.push_back(edit);
        ++row;
    }
    grid->setColumnMinimumWidth(1, 280);
    grid->setRowStretch(row, 1);
    pages_->addTab(standard, tr("&Standard Tags"));

    // "Custom Tags": name and value, Add and Remove, the list of NAME=value entries.
    auto* custom = new QWidget;
    editCustomName_ = new QLineEdit(custom);
    editCustomValue_ = new QLineEdit(custom);
    buttonAdd_ = new QPushButton(tr("&Add"), custom);
    buttonRemove_ = new QPushButton(tr("&Remove"), custom);
    buttonAdd_->setAutoDefault(false);
    buttonRemove_->setAutoDefault(false);
    listCustom_ = new QListWidget(custom);
    listCustom_->setSelectionMode(QAbstractItemView::SingleSelection);
    editCustomName_->setObjectName("EditCustomName");
    editCustomValue_->setObjectName("EditCustomValue");
    buttonAdd_->setObjectName("ButtonAdd");
    buttonRemove_->setObjectName("ButtonRemove");
    listCustom_->setObjectName("ListCustom");
    auto* fields = new QFormLayout;
    fields->addRow(tr("&Name:"), editCustomName_);
    fields->addRow(tr("&Value:"), editCustomValue_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonAdd_);
    buttons->addWidget(buttonRemove_);
    buttons->addStretch(1);
    auto* customLayout = new QVBoxLayout(custom);
    customLayout->addLayout(fields);
    customLayout->addLayout(buttons);
    customLayout->addWidget(listCustom_, 1);
    pages_->addTab(custom, tr("C&ustom Tags"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(ButtonRow());

    connect(buttonAdd_, &QPushButton::clicked, this, &TFormEditOggVorbisComments::AddCustomEntry);
    // Enter in the name or value adds the entry; as the dialog's default it would start the run
    // without the entry just typed.
    editCustomName_->installEventFilter(this);
    editCustomValue_->installEventFilter(this);
    connect(buttonRemove_, &QPushButton::clicked, this,
            &TFormEditOggVorbisComments::RemoveCustomEntry);
}

bool TFormEditOggVorbisComments::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == editCustomName_ || watched == editCustomValue_) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddCustomEntry();
            return true;
        }
    }
    return TOperationDialog::eventFilter(watched, event);
}

QString TFormEditOggVorbisComments::FieldText(int row) const {
    return edits_[row]->text();
}

void TFormEditOggVorbisComments::TypeField(int row, const QString& text) {
    edits_[row]->setText(text);
    emit edits_[row]->textEdited(text);
}

void TFormEditOggVorbisComments::Reset() {
    pages_->setCurrentIndex(0);
    for (QCheckBox* box : checks_) box->setChecked(false);
    for (QLineEdit* edit : edits_) edit->clear();
    editCustomName_->clear();
    editCustomValue_->clear();
    listCustom_->clear();
    checks_.front()->setFocus();
}

void TFormEditOggVorbisComments::AddCustomEntry() {
    const QString name = editCustomName_->text();
    // The name goes into every file as typed: refuse one that is no Vorbis comment name, so
    // that no file is given a comment other programs cannot read back.
    if (name.isEmpty() || !ValidFieldName(name.toStdString())) {
        if (Context().prompt) {
            Context().prompt->ShowError(
                this, tr("\"%1\" is not a valid comment name: a name is one or more ASCII "
                         "letters, digits, spaces or punctuation characters other than \"=\" "
                         "and \"~\".")
                          .arg(name));
        }
        editCustomName_->setFocus();
        return;
    }
    const QString entry = name + QLatin1Char('=') + editCustomValue_->text();
    for (int i = 0; i < listCustom_->count(); ++i) {
        if (listCustom_->item(i)->text().toLower() == entry.toLower()) return;
    }
    listCustom_->addItem(entry);
    editCustomName_->clear();
    editCustomValue_->clear();
    editCustomName_->setFocus();
}

void TFormEditOggVorbisComments::RemoveCustomEntry() {
    const int row = listCustom_->currentRow();
    if (row < 0 || !listCustom_->currentItem()->isSelected()) return;
    delete listCustom_->takeItem(row);
    // The entry now at the same place becomes the selected one (none after the last).
    if (row < listCustom_->count()) {
        listCustom_->setCurrentRow(row);
    } else {
        listCustom_->setCurrentRow(-1);
        listCustom_->clearSelection();
    }
}

bool TFormEditOggVorbisComments::Accept() {
    std::string lines;
    int row = 0;
    for (const OggStandardField& field : OggStandardFields()) {
        const std::string key(field.key);
        const bool on = checks_[row]->isChecked();
        AddLine(lines, key.c_str(), Flag(on));
        if (on) AddLine(lines, (key + OggCommentKeys::kValueSuffix).c_str(), edits_[row]->text());
        ++row;
    }
    const int count = listCustom_->count();
    AddLine(lines, OggCommentKeys::kCustomCount, QString::number(count));
    for (int i = 0; i < count; ++i) {
        const QString entry = listCustom_->item(i)->text();
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const std::string n = std::to_string(i);
        AddLine(lines, (OggCommentKeys::kCustomName + n).c_str(), entry.left(equals));
        AddLine(lines, (OggCommentKeys::kCustomValue + n).c_str(), entry.mid(equals + 1));
    }
    return Run(lines);
}

}  // namespace tavrik
