/*
 * Plays a loaded show one picture at a time. ShowPicture is the single path that wraps the index,
 * decodes the file into `image_` or records why it failed in `problem_`, and asks for a repaint.
 * paintEvent only draws from that state. Keys, mouse clicks and the timer all step through
 * ShowPicture. The timer ticks only with automatic advance and at least two pictures, and P stops
 * or restarts it through `paused_`.
 */
#include "SlideShowWindow.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tavrik::viewer {

SlideShowWindow::SlideShowWindow(ViewerShow show, QWidget* parent)
    : QWidget(parent), show_(std::move(show)) {
    setMinimumSize(320, 240);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget black before drawing, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&timer_, &QTimer::timeout, this, &SlideShowWindow::Next);
    // The loader keeps seconds at 1 or more; for example, ADV_SECONDS=3 gives 3000 ms.
    timer_.setInterval(show_.seconds * 1000);
    if (show_.autoAdvance && show_.pictures.size() > 1) timer_.start();
    ShowPicture(0);
}

void SlideShowWindow::ShowPicture(int index) {
    const int count = static_cast<int>(show_.pictures.size());
    // With an empty list `current_` stays -1, so paintEvent adds no position text, and Next or
    // Previous land here again.
    if (count == 0) {
        current_ = -1;
        image_ = QImage();
        problem_ = tr("There are no pictures in piclist.txt.");
        UpdateTitle();
        update();
        return;
    }
    // The double modulo also wraps negative indexes: with 5 pictures, -1 gives ((-1 % 5) + 5) % 5
    // = 4, and 5 gives 0.
    current_ = ((index % count) + count) % count;
    QImageReader reader(show_.pictures[current_]);
    // This applies the orientation stored in the picture file before it is shown.
    reader.setAutoTransform(true);
    image_ = reader.read();
    problem_ = image_.isNull()
                   ? tr("Cannot show %1: %2")
                         .arg(QFileInfo(show_.pictures[current_]).fileName(), reader.errorString())
                   : QString();
    UpdateTitle();
    // A picture shown by hand gets its full time before the show moves on.
    if (timer_.isActive()) timer_.start();
    update();
}

void SlideShowWindow::UpdateTitle() {
    const QString title = show_.title.isEmpty() ? tr("Slide Show") : show_.title;
    setWindowTitle(title);
}

void SlideShowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The bottom strip, one text line plus 12 pixels, is kept for the caption and left out of the
    // picture area.
    const int captionHeight = fontMetrics().height() + 12;
    const QRect area = rect().adjusted(0, 0, 0, -captionHeight);
    if (!image_.isNull()) {
        // For example, a 4000x3000 picture in a 960x700 area is limited by the height and drawn at
        // 933x700, centred.
        const QSize fitted = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    } else {
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, problem_);
    }
    QString caption = show_.title;
    if (current_ >= 0) {
        const QString position = tr("%1 of %2  %3")
                                     .arg(current_ + 1)
                                     .arg(show_.pictures.size())
                                     .arg(QFileInfo(show_.pictures[current_]).fileName());
        caption = caption.isEmpty() ? position : caption + QStringLiteral("  -  ") + position;
    }
    // The suffix is added only while paused.
    if (timer_.isActive() || paused_) caption += paused_ ? tr("  (paused)") : QString();
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(rect().adjusted(8, rect().height() - captionHeight, -8, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, caption);
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Next();
            break;
        case Qt::Key_Left:
        case Qt::Key_Backspace:
        case Qt::Key_PageUp:
            Previous();
            break;
        case Qt::Key_Home:
            ShowPicture(0);
            break;
        case Qt::Key_End:
            ShowPicture(static_cast<int>(show_.pictures.size()) - 1);
            break;
        case Qt::Key_F:
        case Qt::Key_F11:
            // Leaving full screen goes to maximized, matching how main shows the window.
            isFullScreen() ? showMaximized() : showFullScreen();
            break;
        case Qt::Key_P:
            // P does nothing when the show has no timer running to pause.
            if (!show_.autoAdvance || show_.pictures.size() < 2) break;
            paused_ = !paused_;
            paused_ ? timer_.stop() : timer_.start();
            update();
            break;
        case Qt::Key_Escape:
            isFullScreen() ? showMaximized() : (void)close();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void SlideShowWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Next();
    if (event->button() == Qt::RightButton) Previous();
}

}  // namespace tavrik::viewer
