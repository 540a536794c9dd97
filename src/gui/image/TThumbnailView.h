#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

#include "image/ThumbnailLoader.h"

namespace tavrik {

// A grid of thumbnails of picture files. Each entry shows above its thumbnail the number it had
// when the list was set and below it the file name on a pale cyan ground; the selected entry is
// framed in red. The thumbnails are decoded off the user-interface thread and appear as they are
// ready, a placeholder standing in until then (or a crossed box with the reason as its tooltip
// when the file cannot be read). The entries are reordered by dragging one onto another, or with
// Ctrl and the arrow keys; Order() gives the files in the order shown.
class TThumbnailView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // `box`: the largest width and height of a thumbnail.
    explicit TThumbnailView(QWidget* parent = nullptr, int box = 100);

    // Replaces the entries; decoding of the previous ones stops.
    void SetFiles(const QStringList& paths);
    void Clear() { SetFiles({}); }
    QStringList Order() const;
    int Count() const { return static_cast<int>(entries_.size()); }

    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);  // -1 selects none
    // Moves the entry at `from` to position `to`, the others closing up (as a drop does).
    void MoveEntry(int from, int to);

    // The entry at a viewport point; -1 on none.
    int IndexAt(const QPoint& point) const;
    // The cell of an entry in viewport coordinates.
    QRect EntryRect(int index) const;
    // Whether the entry's thumbnail (or its failure) has arrived.
    bool IsReady(int index) const;
    int ReadyCount() const { return readyCount_; }
    // The thumbnail of an entry; null until it is ready or when the file could not be read.
    QImage Thumbnail(int index) const;
    // Why the entry's file could not be read (naming it); empty when it could, or not yet known.
    QString ErrorText(int index) const;

    QSize sizeHint() const override;

signals:
    void OrderChanged();
    void SelectionChanged(int index);
    // The thumbnail (or the failure) of the entry now at `index` has arrived.
    void ThumbnailReady(int index);
    // Every thumbnail of the current list has arrived.
    void AllReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        QString path;
        QString name;    // file name without folder
        int number = 0;  // position when the list was set
        int loadIndex = 0;
        bool ready = false;
        QImage thumbnail;
        QString error;
    };

    QSize CellSize() const;
    int Columns() const;
    void UpdateScrollBars();
    void EnsureVisible(int index);
    void PreferVisible();
    void OnLoaded(int loadIndex, const QImage& image, const QString& error);
    void PaintEntry(QPainter& painter, const Entry& entry, const QRect& cell, bool selected,
                    bool dropTarget) const;
    void AutoScroll();
    void EndDrag();

    int box_;
    std::vector<Entry> entries_;
    std::vector<int> positionOfLoad_;  // load index -> current position
    int readyCount_ = 0;
    int selected_ = -1;
    ThumbnailLoader loader_;

    // Dragging an entry onto another.
    bool pressing_ = false;  // left button held since a press on the view
    int pressedIndex_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
    QPoint dragPos_;
    QTimer autoScroll_;
};

}  // namespace tavrik
