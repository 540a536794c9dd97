#pragma once

#include <QDialog>

namespace tavrik {

// "About": product name and version with the program's picture.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent);
};

}  // namespace tavrik
