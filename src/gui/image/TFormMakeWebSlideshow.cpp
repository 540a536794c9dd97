/*
 * Builds the "Make Slideshow" dialog: a standalone or website choice, a title, a target folder
 * with Browse, an index with a column count, an Options button, and a thumbnail view of the
 * pictures. Both option dialogs edit the one settings_ value, and Lines() writes only the keys for
 * the chosen kind. Reset() refills the thumbnails from the queue each time the dialog opens.
 * Accept() checks the column count when it is read and plans the show to find files it would
 * overwrite. After asking about those files, it runs the operation with the pictures in thumbnail
 * order.
 */
#include "image/TFormMakeWebSlideshow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "engine/Queue.h"
#include "image/ImageOperationRun.h"
#include "image/TFormChooseDirectory.h"
#include "image/TFormStandaloneSlideshowOptions.h"
#include "image/TFormWebSlideShowOptions.h"
#include "image/TThumbnailView.h"

namespace tavrik {

namespace {

// The settings a show starts with each time the dialog opens. Small pictures keep their size
// until "Stretch small images" is ticked, as the box says.
SlideShowSettings InitialSettings() {
    SlideShowSettings s;
    s.stretchSmall = false;
    return s;
}

}  // namespace

TFormMakeWebSlideshow::TFormMakeWebSlideshow(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "slideshow", "creatingslideshows", parent),
      settings_(InitialSettings()) {
    setWindowTitle(tr("Make Slideshow"));
    auto* kind = new QGroupBox(tr("Slideshow Type"), this);
    standalone_ = new QRadioButton(tr("&Standalone Program"), kind);
    website_ = new QRadioButton(tr("&Website"), kind);
    standalone_->setChecked(true);  // then kept for as long as the program runs
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(standalone_);
    kindLayout->addWidget(website_);

    title_ = new QLineEdit(this);
    // Names from files are escaped in the pages; the title is not, so it can carry markup.
    titleHint_ =
        new QLabel(tr("On a website the title is HTML: type &lt; for < and &amp; for &."), this);
    // Plain text makes the label show the entity names literally instead of rendering them as <
    // and &.
    titleHint_->setTextFormat(Qt::PlainText);
    titleHint_->setObjectName("LabelTitleHint");
    target_ = new QLineEdit(this);
    browse_ = new QPushButton(tr("&Browse..."), this);
    createIndex_ = new QCheckBox(tr("Create &Index"), this);
    columnsLabel_ = new QLabel(tr("Colu&mns") + QLatin1Char(':'), this);
    columns_ = new QLineEdit(this);
    columns_->setMaximumWidth(60);
    columnsLabel_->setBuddy(columns_);
    options_ = new QPushButton(tr("O&ptions..."), this);
    thumbnails_ = new TThumbnailView(this);
    title_->setObjectName("EditTitle");
    target_->setObjectName("EditTarget");
    thumbnails_->setObjectName("Thumbnails");
    webOptions_ = new TFormWebSlideShowOptions(context, this);
    standaloneOptions_ = new TFormStandaloneSlideshowOptions(context, this);
    // The folder chooser asks through the context's prompt.
    chooser_ = new TFormChooseDirectory(context.prompt, this);

    auto* fields = new QGridLayout;
    auto* titleLabel = new QLabel(tr("&Title:"), this);
    auto* targetLabel = new QLabel(tr("Target &Directory") + QLatin1Char(':'), this);
    titleLabel->setBuddy(title_);
    targetLabel->setBuddy(target_);
    fields->addWidget(titleLabel, 0, 0);
    fields->addWidget(title_, 0, 1, 1, 2);
    fields->addWidget(titleHint_, 1, 1, 1, 2);
    fields->addWidget(targetLabel, 2, 0);
    fields->addWidget(target_, 2, 1);
    fields->addWidget(browse_, 2, 2);
    auto* indexRow = new QHBoxLayout;
    indexRow->addWidget(createIndex_);
    indexRow->addSpacing(12);
    indexRow->addWidget(columnsLabel_);
    indexRow->addWidget(columns_);
    indexRow->addStretch();
    indexRow->addWidget(options_);
    fields->addLayout(indexRow, 3, 0, 1, 3);

    auto* top = new QHBoxLayout;
    top->addWidget(kind);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(thumbnails_, 1);
    layout->addLayout(ButtonRow());
    resize(640, 520);

    // toggled fires both when Website is ticked and when it is cleared, so every change of kind
    // reaches UpdateEnabled.
    connect(website_, &QRadioButton::toggled, this, &TFormMakeWebSlideshow::UpdateEnabled);
    connect(options_, &QPushButton::clicked, this, &TFormMakeWebSlideshow::ShowOptions);
    connect(browse_, &QPushButton::clicked, this, &TFormMakeWebSlideshow::Browse);
    // Sets the enabled state for the initial Standalone choice.
    UpdateEnabled();
}

QStringList TFormMakeWebSlideshow::Pictures() const {
    // The order the thumbnail view holds, which is the order Accept() passes to the run.
    return thumbnails_->Order();
}

void TFormMakeWebSlideshow::UpdateEnabled() {
    const bool website = website_->isChecked();
    // Index and columns only apply to a website, so they are disabled for a standalone show.
    createIndex_->setEnabled(website);
    columnsLabel_->setEnabled(website);
    columns_->setEnabled(website);
}

void TFormMakeWebSlideshow::ShowOptions() {
    if (website_->isChecked()) {
        // Both editors work on the same settings_, so values set for one kind are still there
        // after switching kinds.
        webOptions_->Edit(settings_);
    } else {
        standaloneOptions_->Edit(settings_);
    }
}

void TFormMakeWebSlideshow::Browse() {
    QString folder;
    // The field changes only when the chooser reports a choice; cancelling leaves the typed
    // folder.
    if (chooser_->Choose(target_->text(), folder)) target_->setText(folder);
}

void TFormMakeWebSlideshow::Reset() {
    title_->clear();
    target_->clear();
    createIndex_->setChecked(false);
    columns_->setText(QStringLiteral("4"));
    // Options from an earlier opening are dropped.
    settings_ = InitialSettings();
    // The queued files the image library can read, in queue order; others are not in the show.
    QStringList pictures;
    // Without a queue the show starts with no pictures.
    if (Context().queue) {
        for (const std::string& p : SlideShowPictures(Context().queue->Files())) {
            pictures << QString::fromStdString(p);
        }
    }
    thumbnails_->SetFiles(pictures);
    UpdateEnabled();
    title_->setFocus();
}

std::string TFormMakeWebSlideshow::Lines() const {
    const SlideShowSettings& s = settings_;
    const auto number = [](int n) { return QString::number(n); };
    std::string lines;
    AddLine(lines, "KIND",
            website_->isChecked() ? QStringLiteral("WEBSITE") : QStringLiteral("STANDALONE"));
    AddLine(lines, "TITLE", title_->text());
    AddLine(lines, "TARGET_DIR", target_->text());
    if (website_->isChecked()) {
        AddLine(lines, "CREATE_INDEX", Flag(createIndex_->isChecked()));
        // Read only for an index; without one a mistyped number must not stop the show.
        if (createIndex_->isChecked()) AddLine(lines, "COLUMNS", columns_->text());
        AddLine(lines, "WIDTH", number(s.boxWidth));
        AddLine(lines, "HEIGHT", number(s.boxHeight));
        AddLine(lines, "FILTER", number(s.filter));
        AddLine(lines, "SHOW_NAME", Flag(s.showName));
        AddLine(lines, "SHOW_SIZE", Flag(s.showSize));
        AddLine(lines, "SHOW_DIMENSIONS", Flag(s.showDimensions));
        AddLine(lines, "STRETCH_SMALL", Flag(s.stretchSmall));
    } else {
        // A standalone show writes only its advance settings; the website box and caption keys are
        // left out.
        AddLine(lines, "AUTOADVANCE", Flag(s.autoAdvance));
        AddLine(lines, "ADV_SECONDS", number(s.advanceSeconds));
    }
    return lines;
}

bool TFormMakeWebSlideshow::Accept() {
    if (website_->isChecked() && createIndex_->isChecked() &&
        !CheckIntegerField(Context(), columns_, tr("Columns:"), columns_->text())) {
        return false;
    }
    // The pictures are read once, so the plan checked for overwrites and the run use the same
    // list.
    const QStringList pictures = Pictures();
    std::string lines = Lines();
    // lines is passed by reference because ConfirmReplacing may append REPLACE_EXISTING to it.
    if (!ConfirmReplacing(lines, pictures)) return false;
    return RunImageOperation(Context(), this, Command(), lines, &pictures);
}

bool TFormMakeWebSlideshow::ConfirmReplacing(std::string& lines, const QStringList& pictures) {
    std::vector<std::string> files;
    for (const QString& p : pictures) files.push_back(p.toStdString());
    SlideShowPlan plan;
    std::vector<std::string> inTheWay;
    try {
        plan = PlanSlideShow(lines, files);
        inTheWay = SlideShowFilesInTheWay(plan);
    } catch (const TavrikError&) {
        // A plan that throws is not treated as a refusal here; the run reports the problem itself.
        return true;  // the run refuses the show and shows why
    }
    if (inTheWay.empty()) return true;
    QString folder = QString::fromStdString(plan.target);
    // A trailing slash is dropped except on a one-character path: "/out/" becomes "/out", while
    // "/" stays.
    if (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    // A long list would make the box taller than the screen.
    constexpr size_t kListed = 20;
    QStringList listed;
    for (size_t i = 0; i < inTheWay.size() && i < kListed; ++i) {
        listed << QString::fromStdString(inTheWay[i]);
    }
    // For example, 25 files in the way list 20 names followed by "and 5 more".
    if (inTheWay.size() > kListed) listed << tr("and %1 more").arg(inTheWay.size() - kListed);
    // The singular wording is used for exactly one file; other counts name the number.
    const QString ask = inTheWay.size() == 1
                            ? tr("1 file in %1 would be replaced: replace it?").arg(folder)
                            : tr("%1 files in %2 would be replaced: replace them?")
                                  .arg(inTheWay.size())
                                  .arg(folder);
    const QString question = ask + QStringLiteral("\n\n") + listed.join('\n');
    // No is the default: a stray Enter keeps the user's files.
    if (!Context().prompt || Context().prompt->AskChoice(this, tr("Confirm"), question,
                                                         {tr("&Yes"), tr("&No")}, 1) != 0) {
        return false;
    }
    // Written only after Yes, so the run overwrites files only with the user's consent.
    AddLine(lines, "REPLACE_EXISTING", QStringLiteral("1"));
    return true;
}

}  // namespace tavrik
