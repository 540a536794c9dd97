#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tavrik {

// "Insert Image": an image tag for the web editor, with its location relative to the page.
class TFormInsertImage : public QDialog {
    Q_OBJECT
public:
    explicit TFormInsertImage(QWidget* parent = nullptr);

    // Empties the fields (border "0") for a new show; `webFile` is the page the location is
    // made relative to.
    void Prepare(const QString& webFile);
    // Fills location, width and height from a chosen picture, as "&Browse..." does.
    void ChoosePicture(const QString& picture);
    // The image tag built from the fields.
    QString Tag() const;

    // The dialog's controls, named as on the form.
    QLineEdit* EditLocation() const { return editLocation_; }
    QLineEdit* EditWidth() const { return editWidth_; }
    QLineEdit* EditHeight() const { return editHeight_; }
    QLineEdit* EditBorder() const { return editBorder_; }
    QLineEdit* EditAltText() const { return editAlt_; }

private:
    QString webFile_;
    QLineEdit* editLocation_;
    QPushButton* buttonBrowse_;
    QLineEdit* editWidth_;
    QLineEdit* editHeight_;
    QLineEdit* editBorder_;
    QLineEdit* editAlt_;
};

}  // namespace tavrik
