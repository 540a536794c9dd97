/*
 * Lays out picture-file thumbnails in a grid with only vertical scrolling. No layout is cached: it
 * is computed each time from CellSize, the viewport width and the scroll value, with EntryRect and
 * IndexAt as inverses. Entries are kept in display order. positionOfLoad_ maps the loader's
 * indices to current positions, so a thumbnail that arrives after reordering still reaches its
 * entry. PreferVisible passes the unready entries on screen to the loader. A press selects an
 * entry; a drag past a threshold moves it onto the entry under the release, with a timer scrolling
 * near the edges; Ctrl with the arrow keys moves the selected entry.
 */
#include "image/TThumbnailView.h"

#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace tavrik {
namespace {

constexpr int kPadding = 6;            // around the thumbnail and captions inside a cell
constexpr int kDragDistance = 5;       // pixels the pointer moves before a press becomes a drag
constexpr int kScrollMargin = 20;      // pointer this near the top or bottom edge scrolls...
constexpr int kScrollStep = 5;         // ...by this many pixels...
constexpr int kScrollIntervalMs = 25;  // ...this often
const QColor kNameGround(208, 239, 239);
const QColor kSelection(Qt::red);

}  // namespace

// Rows wrap to the width, so no horizontal bar is needed; one scroll step is a quarter of a cell.
TThumbnailView::TThumbnailView(QWidget* parent, int box) : QAbstractScrollArea(parent), box_(box) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(CellSize().height() / 4);
    autoScroll_.setInterval(kScrollIntervalMs);
    connect(&autoScroll_, &QTimer::timeout, this, &TThumbnailView::AutoScroll);
    connect(&loader_, &ThumbnailLoader::Loaded, this, &TThumbnailView::OnLoaded);
}

void TThumbnailView::SetFiles(const QStringList& paths) {
    // A drag in progress is ended first, so its indices never refer to the new list.
    EndDrag();
    entries_.clear();
    entries_.reserve(paths.size());
    positionOfLoad_.resize(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        // number and loadIndex both start as the file's index. Only loadIndex is used to find the
        // entry again once entries move.
        entries_.push_back({paths[i], QFileInfo(paths[i]).fileName(), i, i, false, {}, {}});
        positionOfLoad_[i] = i;
    }
    readyCount_ = 0;
    selected_ = -1;
    loader_.Start(paths, box_);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    // SelectionChanged(-1) is emitted every time, even if nothing was selected.
    emit SelectionChanged(-1);
    // An empty list will never receive a load, so completion is reported now.
    if (entries_.empty()) emit AllReady();
}

QStringList TThumbnailView::Order() const {
    QStringList paths;
    paths.reserve(Count());
    for (const Entry& entry : entries_) paths.append(entry.path);
    return paths;
}

void TThumbnailView::SetSelectedIndex(int index) {
    // Out-of-range values become -1, and no signal is sent when nothing changes.
    if (index < -1 || index >= Count()) index = -1;
    if (index == selected_) return;
    selected_ = index;
    if (index >= 0) EnsureVisible(index);
    viewport()->update();
    emit SelectionChanged(index);
}

void TThumbnailView::MoveEntry(int from, int to) {
    if (from < 0 || to < 0 || from >= Count() || to >= Count() || from == to) return;
    Entry moving = std::move(entries_[from]);
    // Removing first and then inserting leaves the entry at position `to`: A B C D E with from 1,
    // to 3 becomes A C D B E.
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(moving));
    // Every position may have shifted, so the whole map is rebuilt.
    for (int i = 0; i < Count(); ++i) positionOfLoad_[entries_[i].loadIndex] = i;
    viewport()->update();
    emit OrderChanged();
}

QSize TThumbnailView::CellSize() const {
    const int text = fontMetrics().height();
    // Height holds the number line, the box, the name line and four paddings. Box 100 with
    // 16-pixel text gives 112x156.
    return {box_ + 2 * kPadding, box_ + 2 * text + 4 * kPadding};
}

int TThumbnailView::Columns() const {
    // At least one column, even when the view is narrower than a cell.
    return std::max(1, viewport()->width() / CellSize().width());
}

QRect TThumbnailView::EntryRect(int index) const {
    const QSize cell = CellSize();
    const int columns = Columns();
    // Row-major: with 4 columns, index 9 is at column 1, row 2.
    return QRect(QPoint((index % columns) * cell.width(),
                        (index / columns) * cell.height() - verticalScrollBar()->value()),
                 cell);
}

int TThumbnailView::IndexAt(const QPoint& point) const {
    const QSize cell = CellSize();
    const int y = point.y() + verticalScrollBar()->value();
    if (point.x() < 0 || y < 0) return -1;
    const int column = point.x() / cell.width();
    // The gap right of the last column, and the cells after the last entry, map to -1.
    if (column >= Columns()) return -1;
    const int index = (y / cell.height()) * Columns() + column;
    return index < Count() ? index : -1;
}

bool TThumbnailView::IsReady(int index) const {
    return index >= 0 && index < Count() && entries_[index].ready;
}

QImage TThumbnailView::Thumbnail(int index) const {
    return index >= 0 && index < Count() ? entries_[index].thumbnail : QImage();
}

QString TThumbnailView::ErrorText(int index) const {
    return index >= 0 && index < Count() ? entries_[index].error : QString();
}

QSize TThumbnailView::sizeHint() const {
    const QSize cell = CellSize();
    return {4 * cell.width() + verticalScrollBar()->sizeHint().width(), 2 * cell.height()};
}

void TThumbnailView::UpdateScrollBars() {
    // Rows round up: 10 entries in 4 columns make 3 rows.
    const int rows = (Count() + Columns() - 1) / Columns();
    const int height = rows * CellSize().height();
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void TThumbnailView::EnsureVisible(int index) {
    const QRect cell = EntryRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (cell.top() < 0) {
        bar->setValue(bar->value() + cell.top());
    } else if (cell.bottom() >= viewport()->height()) {
        // bottom() is top+height-1, hence the +1; both branches scroll the least that shows the
        // cell.
        bar->setValue(bar->value() + cell.bottom() + 1 - viewport()->height());
    }
}

void TThumbnailView::OnLoaded(int loadIndex, const QImage& image, const QString& error) {
    // Indices unknown to the current list are ignored, and so is a second report for a ready
    // entry, so readyCount_ counts each entry once.
    if (loadIndex < 0 || loadIndex >= static_cast<int>(positionOfLoad_.size())) return;
    const int position = positionOfLoad_[loadIndex];
    Entry& entry = entries_[position];
    if (entry.ready) return;
    entry.ready = true;
    entry.thumbnail = image;
    entry.error = error;
    ++readyCount_;
    const QRect cell = EntryRect(position);
    // Only a cell on screen is repainted.
    if (cell.intersects(viewport()->rect())) viewport()->update(cell);
    emit ThumbnailReady(position);
    if (readyCount_ == Count()) emit AllReady();
}

void TThumbnailView::PaintEntry(QPainter& painter, const Entry& entry, const QRect& cell,
                                bool selected, bool dropTarget) const {
    const int text = fontMetrics().height();
    const QRect inner = cell.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect numberRect(inner.left(), inner.top(), inner.width(), text);
    const QRect pictureRect(inner.left(), numberRect.bottom() + 1 + kPadding, box_, box_);
    const QRect nameRect(inner.left(), pictureRect.bottom() + 1 + kPadding, inner.width(), text);

    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(numberRect, Qt::AlignCenter, QString::number(entry.number));

    if (!entry.thumbnail.isNull()) {
        // The thumbnail keeps its aspect ratio and is never enlarged: 400x200 becomes 100x50 in a
        // 100 box, while 50x30 stays 50x30.
        QRect placed(QPoint(), entry.thumbnail.size()
                                   .scaled(box_, box_, Qt::KeepAspectRatio)
                                   .boundedTo(entry.thumbnail.size()));
        placed.moveCenter(pictureRect.center());
        painter.drawImage(placed, entry.thumbnail);
    } else {
        // Waiting, or unreadable (crossed).
        painter.fillRect(pictureRect, palette().color(QPalette::AlternateBase));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(pictureRect.adjusted(0, 0, -1, -1));
        // Ready with a null thumbnail means the load failed, so the box is crossed out.
        if (entry.ready) {
            painter.drawLine(pictureRect.topLeft(), pictureRect.bottomRight());
            painter.drawLine(pictureRect.topRight(), pictureRect.bottomLeft());
        }
    }

    painter.fillRect(nameRect, kNameGround);
    painter.setPen(Qt::black);
    painter.drawText(nameRect, Qt::AlignCenter,
                     fontMetrics().elidedText(entry.name, Qt::ElideMiddle, nameRect.width()));

    // A solid frame marks the selection and a dashed one the drop target.
    if (selected || dropTarget) {
        QPen pen(kSelection, 2);
        if (dropTarget) pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
    }
}

void TThumbnailView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int target = dragging_ ? IndexAt(dragPos_) : -1;
    // IndexAt at x 0 gives the first entry of the row at the top of the exposed area; if none is
    // there, the loop starts at 0 and skips cells that miss.
    const int first = std::max(0, IndexAt(QPoint(0, std::max(0, area.top()))));
    for (int i = first; i < Count(); ++i) {
        const QRect cell = EntryRect(i);
        if (cell.top() > area.bottom()) break;
        if (!cell.intersects(area)) continue;
        PaintEntry(painter, entries_[i], cell, i == selected_,
                   target == i && target != pressedIndex_);
    }
}

void TThumbnailView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // The width may change the number of columns, and so the scroll range and which entries are
    // visible.
    PreferVisible();
}

void TThumbnailView::scrollContentsBy(int, int) {
    // EntryRect reads the scroll value, so everything is repainted, and newly visible entries go
    // to the front of the loading queue.
    PreferVisible();
    viewport()->update();
}

void TThumbnailView::PreferVisible() {
    // Once everything has arrived, there is nothing to prefer.
    if (readyCount_ == Count()) return;
    std::vector<int> visible;
    const int first = std::max(0, IndexAt(QPoint(0, 0)));
    for (int i = first; i < Count() && EntryRect(i).top() < viewport()->height(); ++i) {
        // The loader is given load indices, its own numbering, rather than positions.
        if (!entries_[i].ready) visible.push_back(entries_[i].loadIndex);
    }
    loader_.Prefer(visible);
}

void TThumbnailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    pressing_ = true;
    // A press on empty space selects none and records -1, so a drag from there moves nothing.
    pressedIndex_ = IndexAt(point);
    pressPos_ = point;
    dragging_ = false;
    SetSelectedIndex(pressedIndex_);
}

void TThumbnailView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressing_) return;
    dragPos_ = event->position().toPoint();
    if (!dragging_) {
        // The press becomes a drag only after 5 pixels of Manhattan distance.
        if ((dragPos_ - pressPos_).manhattanLength() < kDragDistance) return;
        dragging_ = true;
        SetSelectedIndex(-1);  // the red frame would mislead while the entries move
        // The timer runs for the whole drag, but AutoScroll acts only near the edges.
        autoScroll_.start();
    }
    viewport()->update();
}

void TThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressing_ = false;
    if (!dragging_) return;
    const int from = pressedIndex_;
    const int to = IndexAt(event->position().toPoint());
    // Ending first clears the drag state and the dashed frame. A drop on empty space gives -1 and
    // moves nothing.
    EndDrag();
    if (from >= 0 && to >= 0 && from != to) {
        MoveEntry(from, to);
        // The selection, cleared when the drag began, now follows the moved entry.
        SetSelectedIndex(to);
    }
}

void TThumbnailView::AutoScroll() {
    QScrollBar* bar = verticalScrollBar();
    // dragPos_ changes only on moves, so holding still near an edge keeps scrolling; setValue
    // stops at the range ends.
    if (dragPos_.y() >= viewport()->height() - kScrollMargin) {
        bar->setValue(bar->value() + kScrollStep);
    } else if (dragPos_.y() < kScrollMargin) {
        bar->setValue(bar->value() - kScrollStep);
    }
}

void TThumbnailView::EndDrag() {
    pressing_ = false;
    dragging_ = false;
    pressedIndex_ = -1;
    autoScroll_.stop();
    viewport()->update();
}

void TThumbnailView::keyPressEvent(QKeyEvent* event) {
    const bool move = event->modifiers().testFlag(Qt::ControlModifier);
    const int columns = Columns();
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -columns;
            break;
        case Qt::Key_Down:
            step = columns;
            break;
        case Qt::Key_Home:
            // Home and End step by the whole count, and the clamp below turns that into the first
            // or last entry.
            step = -Count();
            break;
        case Qt::Key_End:
            step = Count();
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    if (Count() == 0) return;
    // With nothing selected, the first key press selects entry 0 without moving anything.
    if (selected_ < 0) {
        SetSelectedIndex(0);
        return;
    }
    // For example, with 4 columns, Up from entry 2 gives -2, clamped to 0.
    const int to = std::clamp(selected_ + step, 0, Count() - 1);
    if (move) MoveEntry(selected_, to);
    SetSelectedIndex(to);
}

bool TThumbnailView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
        } else {
            const Entry& entry = entries_[index];
            // The cell rectangle makes the tooltip hide once the pointer leaves that entry. The
            // event is consumed in both cases.
            QToolTip::showText(help->globalPos(), entry.error.isEmpty() ? entry.path : entry.error,
                               viewport(), EntryRect(index));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace tavrik
