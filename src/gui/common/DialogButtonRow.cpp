/*
 * Builds the OK, Cancel, optional Help and optional Preview buttons of a dialog into one row
 * layout. Preview is made first, before OK, Cancel and Help exist. Its caption is therefore picked
 * by scanning the dialog's existing controls for access keys, with o, c and h reserved in advance
 * for the three buttons still to come.
 */
#include "common/DialogButtonRow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

namespace tavrik {

namespace {

// The access key of a caption ("O&ptions..." gives 'p'), or a null character.
QChar AccessKey(const QString& caption) {
    // Stops one short of the end, so a trailing "&" yields no key; "A&&B" has none, while
    // "O&ptions..." yields 'p'.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toLower();
        ++i;  // "&&" is a plain ampersand
    }
    return {};
}

// "Preview" with the first of its letters that no control of the dialog has as access key.
QString PreviewCaption(const QDialog* dialog) {
    QSet<QChar> taken = {QLatin1Char('o'), QLatin1Char('c'), QLatin1Char('h')};
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        QStringList captions;
        if (auto* button = qobject_cast<const QAbstractButton*>(w)) captions << button->text();
        if (auto* label = qobject_cast<const QLabel*>(w)) captions << label->text();
        if (auto* group = qobject_cast<const QGroupBox*>(w)) captions << group->title();
        if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        }
        // A caption without an access key adds a null character, which no letter of the word can
        // match.
        for (const QString& caption : captions) taken.insert(AccessKey(caption));
    }
    const QString word = QDialog::tr("Preview");
    for (int i = 0; i < word.size(); ++i) {
        // With 'p' taken and 'r' free the caption is "P&review"; if every letter is taken, the
        // word is returned with no key.
        if (!taken.contains(word[i].toLower())) return word.left(i) + '&' + word.mid(i);
    }
    return word;
}

}  // namespace

DialogButtonRow MakeDialogButtonRow(QDialog* dialog, bool withHelp, bool withPreview) {
    DialogButtonRow row;
    if (withPreview) {
        row.preview = new QPushButton(PreviewCaption(dialog), dialog);
        row.preview->setObjectName("ButtonPreview");
        row.preview->setAutoDefault(false);
        row.preview->setToolTip(
            QDialog::tr("Shows what the operation would do to the selected file; changes nothing"));
    }
    row.ok = new QPushButton(QDialog::tr("&OK"), dialog);
    row.cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    row.ok->setObjectName("ButtonOK");
    row.cancel->setObjectName("ButtonCancel");
    // Only OK is auto-default, so Enter presses OK even while another button of the row has focus.
    row.ok->setDefault(true);
    row.ok->setAutoDefault(true);
    row.cancel->setAutoDefault(false);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    if (row.preview) row.layout->addWidget(row.preview);
    row.layout->addStretch(1);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    if (withHelp) {
        row.help = new QPushButton(QDialog::tr("&Help"), dialog);
        row.help->setObjectName("ButtonHelp");
        row.help->setAutoDefault(false);
        row.layout->addWidget(row.help);
    }
    return row;
}

}  // namespace tavrik
