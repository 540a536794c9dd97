/*
 * Offers a choice between removing only comments and removing both comments and directives for the
 * "remove-comments" operation, and sends that choice as one flag.
 */
#include "html/TFormRemoveComments.h"
#include "html/TagOperations.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace tavrik {

TFormRemoveComments::TFormRemoveComments(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "remove-comments", "removecomments", parent),
      radioOnly_(new QRadioButton(tr("Only Remove Comments"), this)),
      radioDirectives_(new QRadioButton(tr("Remove Comments and Directives"), this)) {
    setWindowTitle(tr("Remove Comments"));
    radioOnly_->setObjectName("RadioOnlyComments");
    radioDirectives_->setObjectName("RadioCommentsAndDirectives");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(radioOnly_);
    layout->addWidget(radioDirectives_);
    layout->addStretch(1);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormRemoveComments::Reset() {
    // The first choice is the default each time the dialog is reset.
    radioOnly_->setChecked(true);
}

bool TFormRemoveComments::Accept() {
    std::string lines;
    AddLine(lines, RemoveCommentsKeys::kRemoveDirectives, Flag(radioDirectives_->isChecked()));
    return Run(lines);
}

}  // namespace tavrik
