// The file list's listing rules and texts, and its filter files.
#include <unistd.h>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <set>

#include "TestFiles.h"
#include "shell/FileListModel.h"
#include "shell/FileListing.h"

using tavrik::test::TempDir;
using tavrik::test::WriteFile;

class FileListingTest : public QObject {
    Q_OBJECT

    static std::vector<std::string> Names(const std::vector<tavrik::FileEntry>& entries) {
        // Names are sorted so the checks do not depend on the order ListFolder returns entries.
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }

private slots:
    // Sizes under 1024 are shown in bytes, then in whole KB up to 1023KB, then in MB rounded down.
    // For example, 1572864 is 1.5 MB but shows as 1MB. There is no larger unit: 5 GiB is 5*1024 =
    // 5120MB, which also needs 64 bits. A size of -1 means unknown and gives an empty text.
    void sizeText_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 bytes";
        QTest::newRow("largest in bytes") << qint64(1023) << "1023 bytes";
        QTest::newRow("one KB") << qint64(1024) << "1KB";
        QTest::newRow("largest in KB") << qint64(1048575) << "1023KB";
        QTest::newRow("one and a half MB") << qint64(1572864) << "1MB";
        QTest::newRow("beyond 4 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120MB";
        QTest::newRow("unknown") << qint64(-1) << "";
    }
    void sizeText() {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(tavrik::SizeText(size)), text);
    }

    // The dotfile is dropped, and so is the folder sub.htm even though its name fits "*.htm".
    // "*.htm" still matches a.HTM because matching ignores case.
    void listingSkipsFoldersAndHiddenFilesAndMatchesWithoutCase() {
        TempDir dir;
        WriteFile(dir / "a.HTM", "1");
        WriteFile(dir / "b.html", "1");
        WriteFile(dir / ".hidden.htm", "1");
        WriteFile(dir / "sub.htm/inner.htm", "1");  // a folder whose name matches
        WriteFile(dir / "notes.txt", "1");
        const auto web = tavrik::ListFolder(dir.Path(), tavrik::SplitMasks("*.htm,*.html"));
        QCOMPARE(Names(web), (std::vector<std::string>{"a.HTM", "b.html"}));
        const auto all = tavrik::ListFolder(dir.Path(), {"*"});
        QCOMPARE(Names(all), (std::vector<std::string>{"a.HTM", "b.html", "notes.txt"}));
        // Masks match the whole full path: one without a leading "*" selects nothing.
        QVERIFY(tavrik::ListFolder(dir.Path(), {"a.htm"}).empty());
        // A folder that does not exist gives an empty list rather than an exception.
        QVERIFY(tavrik::ListFolder(dir / "missing", {"*"}).empty());
    }

    void listingGivesSizesAndSurvivesBrokenLinks() {
        TempDir dir;
        WriteFile(dir / "k.bin", std::string(2048, 'k'));
        // The link points at a path that is never created. It is still listed, which makes two
        // entries, and its unknown size is -1.
        QVERIFY(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()) == 0);
        const auto entries = tavrik::ListFolder(dir.Path(), {"*"});
        QCOMPARE(entries.size(), size_t(2));
        for (const auto& e : entries) {
            if (e.name == "k.bin") QCOMPARE(e.size, std::int64_t(2048));
            if (e.name == "dangling") QCOMPARE(e.size, std::int64_t(-1));
        }
    }

    void invalidMaskIsRefused() {
        // The unclosed bracket makes the mask invalid, and ListFolder throws instead of listing.
        QVERIFY_THROWS_EXCEPTION(std::exception, tavrik::ListFolder("/", {"*[.htm"}));
    }

    // Commas split the masks and the space after a comma is dropped. Quotes keep a mask containing
    // spaces whole and are removed from the result.
    void masksSplitLikePackedLists() {
        QCOMPARE(tavrik::SplitMasks("*.htm, *.html,\"*my page*\""),
                 (std::vector<std::string>{"*.htm", "*.html", "*my page*"}));
    }

    void filterFileKeepsOrderAndSkipsBadLines() {
        TempDir dir;
        // Lines may end in CRLF or LF. The line without '=' and the empty line are dropped. The
        // repeated "Web Pages" is kept, which makes three lines, but FilterMasks returns the first
        // one's masks.
        WriteFile(dir / "f.txt",
                  "Web Pages=*.htm,*.html\r\nno equals sign\r\n\r\nAll=*\nWeb Pages=*.x\n");
        const auto lines = tavrik::ReadFilterFile(dir / "f.txt");
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0].name, std::string("Web Pages"));
        QCOMPARE(lines[1].name, std::string("All"));
        QCOMPARE(tavrik::FilterMasks(lines, "Web Pages"), std::string("*.htm,*.html"));
        // A missing filter file reads as no lines.
        QVERIFY(tavrik::ReadFilterFile(dir / "missing.txt").empty());
    }

    // A time of exactly midnight leaves only the locale's short date. Any other time adds a space
    // and the time after it.
    void dateTextLeavesOutMidnight() {
        const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
        const QString text = tavrik::FileDateText(midnight.toSecsSinceEpoch());
        QCOMPARE(text, QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString withTime = tavrik::FileDateText(afternoon.toSecsSinceEpoch());
        QVERIFY(withTime.startsWith(text + ' '));
        // Seconds are kept to two-second steps, so 14:07:09 shows 08.
        QVERIFY2(withTime.contains("08"), qPrintable(withTime));  // two-second precision
    }

    // Tick states come from the tick source callback, not from the entries: only /d/b is queued,
    // so row 1 is checked and row 0 is not. FullPath joins the folder and the name with '/'.
    void modelTicksComeFromTheQueue() {
        tavrik::FileListModel model;
        std::set<std::string> queued{"/d/b"};
        model.SetTickSource([&](const std::string& p) { return queued.count(p) > 0; });
        model.SetEntries("/d", {{"a", 1, 0, true}, {"b", 2, 0, true}});
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model.FullPath(0), std::string("/d/a"));
        QSignalSpy spy(&model, &tavrik::FileListModel::tickRequested);
        // Ticking a row through setData returns true and emits tickRequested once, with the row
        // number and the requested state.
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toInt(), 0);
        QCOMPARE(spy[0][1].toBool(), true);
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Modified"));
    }
};

QTEST_MAIN(FileListingTest)
#include "FileListingTest.moc"
