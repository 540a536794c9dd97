#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "ViewerShow.h"

namespace tavrik::viewer {

// The viewer's window: one picture at a time, scaled to fit and centred on black, with a caption
// line. Keys: Right, Space, Page Down, Enter next; Left, Backspace, Page Up previous; Home and
// End the first and last; F or F11 full screen; P pauses or resumes automatic advance; Escape
// leaves full screen or closes. A left click shows the next picture, a right click the previous.
class SlideShowWindow : public QWidget {
    Q_OBJECT
public:
    explicit SlideShowWindow(ViewerShow show, QWidget* parent = nullptr);

    // Shows picture `index` (wraps around at both ends).
    void ShowPicture(int index);
    int Current() const { return current_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Next() { ShowPicture(current_ + 1); }
    void Previous() { ShowPicture(current_ - 1); }
    void UpdateTitle();

    ViewerShow show_;
    int current_ = -1;
    QImage image_;
    QString problem_;  // why the current picture cannot be shown
    QTimer timer_;
    bool paused_ = false;
};

}  // namespace tavrik::viewer
