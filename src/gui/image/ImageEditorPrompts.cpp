/*
 * Builds the desktop versions of the image editor's prompts: an error box, a three-way box for a
 * file changed on disk, a Save As file dialog that also reports which filter was picked, and the
 * effects dialog. The functions are stored in an ImageEditorPrompts, leaving the Clip and Soft
 * Shadow prompts empty.
 */
#include "image/ImageEditorPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "image/ImageSaving.h"
#include "image/TFormImageEffects.h"

namespace tavrik {

namespace {

ChangedFileAnswer AskChangedFile(QWidget* parent, const QString& path) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"),
                    QStringLiteral("%1 has been changed on disk since it was loaded.\n\n"
                                   "Overwrite it with the picture shown, load it again "
                                   "(the edits are lost) or cancel?")
                        .arg(path),
                    QMessageBox::NoButton, parent);
    // Custom buttons are used so the answer can be told apart by button identity rather than by
    // standard button codes.
    QPushButton* overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Cancel, closing the box or pressing Escape all leave clickedButton as neither custom button,
    // so every other outcome counts as Cancel.
    if (box.clickedButton() == overwrite) return ChangedFileAnswer::Overwrite;
    if (box.clickedButton() == reload) return ChangedFileAnswer::Reload;
    return ChangedFileAnswer::Cancel;
}

QString AskSaveAsName(QWidget* parent, int& filterIndex) {
    const QStringList filters = SaveAsFilterList();
    // The incoming index preselects a filter; an index outside the list falls back to the first
    // filter, JPEG.
    QString chosen = filters.value(filterIndex, filters.front());
    const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), QString(),
                                                      filters.join(QStringLiteral(";;")), &chosen);
    // The index goes back to the caller through the reference; it is -1 when the chosen text is
    // not one of the filters.
    filterIndex = filters.indexOf(chosen);
    return name;
}

}  // namespace

ImageEditorPrompts DefaultImageEditorPrompts() {
    ImageEditorPrompts prompts;
    prompts.showError = [](QWidget* parent, const QString& message) {
        QMessageBox::critical(parent, QStringLiteral("Error"), message);
    };
    prompts.askChangedFile = AskChangedFile;
    prompts.askSaveAsName = AskSaveAsName;
    prompts.runEffects = [](QWidget* parent, EffectPageSet set, const Image& image,
                            const SelectionMask& selection) {
        return TFormImageEffects::Run(parent, set, image, selection);
    };
    return prompts;
}

}  // namespace tavrik
