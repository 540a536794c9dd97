/*
 * Builds every batch operation dialog once, from a table that pairs a command string with a
 * factory for the dialog's class, and keeps the instances in table order. Callers look a dialog up
 * by command (Find, Show) or by class (Get), while Registered answers from the table alone.
 * ShareWithImageEditor lends the clip and soft shadow dialogs to an image editor page by
 * installing prompt callbacks that read their settings.
 */
#include "shell/OperationDialogs.h"

#include "audio/TFormEditOggVorbisComments.h"
#include "audio/TFormID3Tag.h"
#include "files/TFormAudioSwopFileNameComponents.h"
#include "files/TFormChangeFileExtensions.h"
#include "html/TFormAddDirectiveCode.h"
#include "html/TFormAddImageSizes.h"
#include "html/TFormAddStylesheetLink.h"
#include "html/TFormBodyTag.h"
#include "html/TFormConditionalReplace.h"
#include "html/TFormConvertText.h"
#include "html/TFormDecreaseReferenceLevel.h"
#include "html/TFormDocType.h"
#include "html/TFormFindReplace.h"
#include "html/TFormMetaTags.h"
#include "html/TFormRemoveComments.h"
#include "html/TFormRemoveDirectiveCode.h"
#include "html/TFormRemoveTag.h"
#include "html/TFormReplaceDirectiveCode.h"
#include "image/TFormConvertImageFormat.h"
#include "image/TFormImageClip.h"
#include "image/TFormImageResize.h"
#include "image/TFormMakeWebSlideshow.h"
#include "image/TFormSoftShadow.h"
#include "image/TImageEditorPage.h"
#include "imaging/Colour.h"

namespace tavrik {

namespace {

using MakeDialog = TOperationDialog* (*)(const GuiContext&, QWidget*);

// Each instantiation gives the table a plain function pointer that constructs one dialog class
// with the shared context and parent.
template <class Dialog>
TOperationDialog* Make(const GuiContext& context, QWidget* parent) {
    return new Dialog(context, parent);
}

// The command here serves only Registered; Find matches against the Command each made dialog
// reports.
struct DialogEntry {
    const char* command;
    MakeDialog make;
};

// One line per dialog, in the order they are made.
const DialogEntry kDialogs[] = {
    {"remove-tag", Make<TFormRemoveTag>},
    {"body-tag", Make<TFormBodyTag>},
    {"meta-tags", Make<TFormMetaTags>},
    {"add-stylesheet-link", Make<TFormAddStylesheetLink>},
    {"doctype", Make<TFormDocType>},
    {"remove-comments", Make<TFormRemoveComments>},
    {"add-directive-code", Make<TFormAddDirectiveCode>},
    {"remove-directive-code", Make<TFormRemoveDirectiveCode>},
    {"replace-directive-code", Make<TFormReplaceDirectiveCode>},
    {"find-replace", Make<TFormFindReplace>},
    {"conditional-replace", Make<TFormConditionalReplace>},
    {"add-image-sizes", Make<TFormAddImageSizes>},
    {"ascii-to-html", Make<TFormASCIItoHTML>},
    {"html-to-ascii", Make<TFormHTMLtoASCII>},
    {"decrease-reference-level", Make<TFormDecreaseReferenceLevel>},
    {"swop-filename-components", Make<TFormAudioSwopFileNameComponents>},
    {"edit-id3-tags", Make<TFormID3Tag>},
    {"edit-ogg-comments", Make<TFormEditOggVorbisComments>},
    {"change-file-extensions", Make<TFormChangeFileExtensions>},
    {"resize", Make<TFormImageResize>},
    {"convert-image-format", Make<TFormConvertImageFormat>},
    {"slideshow", Make<TFormMakeWebSlideshow>},
    {"soft-shadow", Make<TFormSoftShadow>},
    {"clip", Make<TFormImageClip>},
};

}  // namespace

// Every dialog is made eagerly with the main window as its parent, and this object is parented to
// the main window too.
OperationDialogs::OperationDialogs(const GuiContext& context, QWidget* mainWindow)
    : QObject(mainWindow) {
    for (const DialogEntry& entry : kDialogs) dialogs_.push_back(entry.make(context, mainWindow));
}

// Static because it scans only the table, so a command can be checked without any OperationDialogs
// instance.
bool OperationDialogs::Registered(std::string_view command) {
    for (const DialogEntry& entry : kDialogs) {
        if (command == entry.command) return true;
    }
    return false;
}

// A linear scan in table order: the first dialog whose Command equals the argument wins, and an
// unknown command gives nullptr.
TOperationDialog* OperationDialogs::Find(std::string_view command) const {
    for (TOperationDialog* d : dialogs_) {
        if (d->Command() == command) return d;
    }
    return nullptr;
}

bool OperationDialogs::Show(std::string_view command) const {
    TOperationDialog* dialog = Find(command);
    if (!dialog) return false;
    // The result of exec is ignored, so Show returns true whether the dialog was accepted or
    // dismissed.
    dialog->exec();
    // The keys go back to the main window at once, so Ctrl+Z right after a run undoes it. A
    // window manager would do this on its own; without one (or a slow one) nothing has focus.
    if (QWidget* owner = dialog->parentWidget()) owner->window()->activateWindow();
    return true;
}

// Both lambdas capture this, so they are usable only while this object lives; each gives nullopt
// when its dialog is absent or Ask returns false.
void OperationDialogs::ShareWithImageEditor(TImageEditorPage* page) const {
    // The editor's Clip and Soft Shadow tools ask through the batch's own two dialogs.
    page->UserPrompts().askClip = [this](QWidget*) -> std::optional<ClipChoice> {
        auto* form = Get<TFormImageClip>();
        if (!form || !form->Ask()) return std::nullopt;
        const ClipRequest request = form->Settings();
        ClipChoice choice;
        // The edge enum travels as its integer value and the pixel count as text, so 25 pixels
        // becomes "25".
        choice.edgeIndex = static_cast<int>(request.edge);
        choice.pixelsText = QString::number(request.pixels);
        return choice;
    };
    page->UserPrompts().askSoftShadow = [this](QWidget*) -> std::optional<SoftShadowChoice> {
        auto* form = Get<TFormSoftShadow>();
        if (!form || !form->Ask()) return std::nullopt;
        const ShadowRequest request = form->Settings();
        SoftShadowChoice choice;
        choice.radiusText = QString::number(request.radius);
        choice.verticalText = QString::number(request.yOffset);
        choice.horizontalText = QString::number(request.xOffset);
        // The background colour goes through an RGB value into a QColor, while radius and offsets
        // go as decimal text.
        choice.background = QColor::fromRgb(ColorToRgb(request.background));
        return choice;
    };
    // Called once both prompts are installed, so the page reconsiders its tools with them in
    // place.
    page->UpdateToolAvailability();
}

}  // namespace tavrik
