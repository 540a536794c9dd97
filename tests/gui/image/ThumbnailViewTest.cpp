// The thumbnail view: thumbnails arrive from the workers, reordering by dragging and by keys,
// a new list cancels the old one.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "TestFiles.h"
#include "TestPictures.h"
#include "image/TThumbnailView.h"

using namespace tavrik;

namespace {

// Pictures a.jpg, b.png, c.jpg... of different proportions in a temporary folder.
struct Pictures {
    test::TempDir dir;
    QStringList paths;
    explicit Pictures(int count, int width = 640) {
        const char* extensions[] = {".jpg", ".png", ".bmp", ".jpg"};
        for (int i = 0; i < count; ++i) {
            const std::string path = dir / (std::string(1, char('a' + i)) + extensions[i % 4]);
            test::WritePicture(path, width, 100 + 40 * i);
            paths.append(QString::fromStdString(path));
        }
    }
};

QStringList Reordered(const QStringList& paths, std::initializer_list<int> order) {
    QStringList result;
    for (int i : order) result.append(paths[i]);
    return result;
}

void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + QPoint(3, 3));
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}  // namespace

class ThumbnailViewTest : public QObject {
    Q_OBJECT

private slots:
    void EveryThumbnailArrivesFittingItsBox();
    void UnreadableFileGetsAReasonNamingIt();
    void DraggingMovesTheEntryOntoTheTargetsPlace();
    void DraggingNearAnEdgeScrolls();
    void KeysMoveTheSelectionOrTheEntry();
    void EntriesScrolledIntoViewAreDecodedFirst();
    void NewListCancelsTheOldOne();
    void DestroyedWhileDecoding();
};

void ThumbnailViewTest::EveryThumbnailArrivesFittingItsBox() {
    Pictures pictures(8);
    TThumbnailView view;
    QSignalSpy allReady(&view, &TThumbnailView::AllReady);
    view.SetFiles(pictures.paths);
    QCOMPARE(view.Order(), pictures.paths);
    QVERIFY(allReady.wait(20000));
    QCOMPARE(view.ReadyCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const QImage thumb = view.Thumbnail(i);
        QVERIFY(!thumb.isNull());
        // 640 x (100 + 40 i) shrunk into 100 x 100.
        const QSize expected = QSize(640, 100 + 40 * i).scaled(100, 100, Qt::KeepAspectRatio);
        QVERIFY2(std::abs(thumb.width() - expected.width()) <= 1 &&
                     std::abs(thumb.height() - expected.height()) <= 1,
                 qPrintable(QString("%1: %2x%3").arg(i).arg(thumb.width()).arg(thumb.height())));
        QVERIFY(view.ErrorText(i).isEmpty());
    }
    // An empty list is ready at once.
    allReady.clear();
    view.Clear();
    QCOMPARE(allReady.count(), 1);
    QCOMPARE(view.Count(), 0);
}

void ThumbnailViewTest::UnreadableFileGetsAReasonNamingIt() {
    Pictures pictures(2);
    const std::string broken = pictures.dir / "broken.jpg";
    test::WriteFile(broken, "not a picture");
    QStringList paths = pictures.paths;
    paths.insert(1, QString::fromStdString(broken));
    paths.append(QString::fromStdString(pictures.dir / "missing.png"));
    TThumbnailView view;
    QSignalSpy allReady(&view, &TThumbnailView::AllReady);
    view.SetFiles(paths);
    QVERIFY(allReady.wait(20000));
    QVERIFY(!view.Thumbnail(0).isNull());
    QVERIFY(view.Thumbnail(1).isNull());
    QVERIFY(view.ErrorText(1).contains("broken.jpg"));
    QVERIFY(view.ErrorText(3).contains("missing.png"));
    QVERIFY(!view.Thumbnail(2).isNull());
    QCOMPARE(view.Order(), paths);  // unreadable files stay in the list
}

void ThumbnailViewTest::DraggingMovesTheEntryOntoTheTargetsPlace() {
    Pictures pictures(5);
    const QStringList& p = pictures.paths;
    TThumbnailView view;
    view.resize(3 * 112 + 40, 400);  // three columns
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    struct Case {
        int from, to;  // -1: empty space
        QStringList expected;
    };
    const Case cases[] = {
        {4, 0, Reordered(p, {4, 0, 1, 2, 3})},  // the last onto the first: moved to the front
        {0, 2, Reordered(p, {1, 2, 0, 3, 4})},  // forward: the ones between close up
        {3, 1, Reordered(p, {0, 3, 1, 2, 4})},  // across a row
        {2, 2, p},                              // onto itself
        {1, -1, p},                             // onto empty space
        {-1, 1, p},                             // from empty space
    };
    for (const Case& c : cases) {
        view.SetFiles(p);
        QSignalSpy changed(&view, &TThumbnailView::OrderChanged);
        const QPoint empty = view.EntryRect(4).center() + QPoint(view.EntryRect(4).width(), 0);
        const QPoint from = c.from < 0 ? empty : view.EntryRect(c.from).center();
        const QPoint to = c.to < 0 ? empty : view.EntryRect(c.to).center();
        QCOMPARE(view.IndexAt(empty), -1);
        Drag(view.viewport(), from, to);
        QCOMPARE(view.Order(), c.expected);
        QCOMPARE(changed.count(), c.expected == p ? 0 : 1);
        if (c.expected != p) QCOMPARE(view.SelectedIndex(), c.to);
    }
    // A press that moves less than five pixels selects and moves nothing.
    view.SetFiles(p);
    const QPoint start = view.EntryRect(1).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view.viewport(), start + QPoint(2, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, start + QPoint(2, 2));
    QCOMPARE(view.SelectedIndex(), 1);
    QCOMPARE(view.Order(), p);
}

void ThumbnailViewTest::DraggingNearAnEdgeScrolls() {
    Pictures pictures(12, 200);
    TThumbnailView view;
    view.resize(250, 250);  // one or two columns, several rows out of sight
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetFiles(pictures.paths);
    QWidget* area = view.viewport();
    const QPoint start = view.EntryRect(0).center();
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    QTest::mouseMove(area, start + QPoint(0, 10));
    QCOMPARE(view.SelectedIndex(), -1);  // cleared while dragging
    QTest::mouseMove(area, QPoint(start.x(), area->height() - 5));
    QTRY_VERIFY(view.verticalScrollBar()->value() >= 40);
    QTest::mouseMove(area, QPoint(start.x(), 5));
    QTRY_COMPARE(view.verticalScrollBar()->value(), 0);
    // Still moving the entry pressed on, wherever the view has scrolled to.
    QTest::mouseRelease(area, Qt::LeftButton, {}, view.EntryRect(1).center());
    QCOMPARE(view.Order().at(1), pictures.paths.at(0));
}

void ThumbnailViewTest::KeysMoveTheSelectionOrTheEntry() {
    Pictures pictures(4);
    const QStringList& p = pictures.paths;
    TThumbnailView view;
    view.resize(500, 300);
    view.show();
    view.SetFiles(p);
    view.SetSelectedIndex(1);
    QTest::keyClick(&view, Qt::Key_Right);  // selection only
    QCOMPARE(view.SelectedIndex(), 2);
    QCOMPARE(view.Order(), p);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier);  // the entry, with its selection
    QCOMPARE(view.Order(), Reordered(p, {0, 2, 1, 3}));
    QCOMPARE(view.SelectedIndex(), 1);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.Order(), Reordered(p, {0, 1, 3, 2}));
    QCOMPARE(view.SelectedIndex(), 3);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);  // already last
    QCOMPARE(view.Order(), Reordered(p, {0, 1, 3, 2}));
}

void ThumbnailViewTest::EntriesScrolledIntoViewAreDecodedFirst() {
    Pictures pictures(60, 1200);
    TThumbnailView view;
    view.resize(250, 250);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetFiles(pictures.paths);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    int readyWithLast = -1;
    connect(&view, &TThumbnailView::ThumbnailReady, this, [&](int index) {
        if (index == 59) readyWithLast = view.ReadyCount();
    });
    QSignalSpy allReady(&view, &TThumbnailView::AllReady);
    QVERIFY(allReady.wait(30000));
    // In list order the last would come last; on screen, it comes among the first few.
    QVERIFY2(readyWithLast > 0 && readyWithLast <= 20, qPrintable(QString::number(readyWithLast)));
}

void ThumbnailViewTest::NewListCancelsTheOldOne() {
    Pictures many(20, 1600);
    Pictures few(3, 300);
    TThumbnailView view;
    QSignalSpy allReady(&view, &TThumbnailView::AllReady);
    view.SetFiles(many.paths);
    view.SetFiles(few.paths);
    QVERIFY(allReady.wait(20000));
    QCOMPARE(allReady.count(), 1);
    QCOMPARE(view.Order(), few.paths);
    // Late results of the first list must not land on the second: let the workers finish.
    QTest::qWait(300);
    QCOMPARE(view.ReadyCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QSize expected = QSize(300, 100 + 40 * i).scaled(100, 100, Qt::KeepAspectRatio);
        QVERIFY(std::abs(view.Thumbnail(i).height() - expected.height()) <= 1);
    }
}

void ThumbnailViewTest::DestroyedWhileDecoding() {
    Pictures many(12, 2000);
    for (int round = 0; round < 3; ++round) {
        auto view = std::make_unique<TThumbnailView>();
        view->SetFiles(many.paths);
        QTest::qWait(round * 20);
        view.reset();  // waits for the files being decoded, drops the rest
    }
    QTest::qWait(100);  // results posted by then would reach a dead object
}

QTEST_MAIN(ThumbnailViewTest)
#include "ThumbnailViewTest.moc"
