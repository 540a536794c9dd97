#pragma once

#include <QStatusBar>

class QAbstractButton;
class QLabel;
class QProgressBar;

namespace tavrik {

// The main window's status bar: a run's progress with its Cancel button (shown only while a run
// is in progress), the count of ticked files and the status text.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent);

    QProgressBar* Progress() const { return progress_; }
    QAbstractButton* Cancel() const { return cancel_; }
    QLabel* CountPanel() const { return countPanel_; }
    QLabel* StatusPanel() const { return statusPanel_; }

private:
    QProgressBar* progress_;
    QAbstractButton* cancel_;
    QLabel* countPanel_;
    QLabel* statusPanel_;
};

}  // namespace tavrik
