#pragma once

#include "common/TOperationDialog.h"

class QLineEdit;

namespace tavrik {

// The frame of the two conversion dialogs: the extension the queued files get before their
// text is converted.
class TFormConvertText : public TOperationDialog {
    Q_OBJECT
public:
    // The dialog's controls, named as on the form.
    QLineEdit* EditTargetExtension() const { return editExtension_; }

protected:
    TFormConvertText(const GuiContext& context, std::string command, QString helpTopic,
                     const QString& caption, QString defaultExtension, const QString& note,
                     QWidget* parent);
    void Reset() override;
    bool Accept() override;

private:
    QString defaultExtension_;
    QLineEdit* editExtension_;
};

// "Convert ASCII to HTML".
class TFormASCIItoHTML : public TFormConvertText {
    Q_OBJECT
public:
    TFormASCIItoHTML(const GuiContext& context, QWidget* parent);
};

// "Convert HTML to ASCII".
class TFormHTMLtoASCII : public TFormConvertText {
    Q_OBJECT
public:
    TFormHTMLtoASCII(const GuiContext& context, QWidget* parent);
};

}  // namespace tavrik
