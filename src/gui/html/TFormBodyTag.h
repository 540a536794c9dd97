#pragma once

#include <array>

#include "common/TOperationDialog.h"
#include "html/BodyTagText.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrik {

class TColourButton;

// "Body Tag": an attribute editor that keeps the body tag text and its fields in step both
// ways; OK puts the tag in place of every page's body tag.
class TFormBodyTag : public TOperationDialog {
    Q_OBJECT
public:
    TFormBodyTag(const GuiContext& context, QWidget* parent);

    // The edit of a field (EditBackgroundImage, EditBackground, EditText, ...).
    QLineEdit* Field(BodyField field) const { return fields_[static_cast<int>(field)]; }
    QLineEdit* EditBodyTag() const { return editBodyTag_; }
    QCheckBox* CheckUseIntelliReference() const { return checkIntelli_; }
    // The colour button of a colour field (BgColor, Text, Link, VLink, ALink); else nullptr.
    TColourButton* ColourButton(BodyField field) const;

protected:
    void Reset() override;
    bool Accept() override;

private:
    void FieldChanged();
    void BodyTagEdited();
    void UpdateIntelliReference();
    void Rebuild();
    BodyTagFields Fields() const;

    std::array<QLineEdit*, kBodyFieldCount> fields_{};
    std::array<TColourButton*, kBodyFieldCount> colours_{};
    QPushButton* buttonBrowse_ = nullptr;
    QCheckBox* checkIntelli_ = nullptr;
    QLineEdit* editBodyTag_ = nullptr;
    bool readingBack_ = false;
};

}  // namespace tavrik
