/*
 * Builds a ViewerShow from a folder's settings.ini and piclist.txt, reading each file whole as
 * UTF-8. IniValue is a small line scanner used for every setting, and its results are then
 * converted and clamped here. A file that cannot be opened reads as empty text, so every setting
 * keeps its default and the picture list stays empty.
 */
#include "ViewerShow.h"

#include <QDir>
#include <QFile>

namespace tavrik::viewer {

namespace {

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString IniValue(const QString& text, const QString& section, const QString& key) {
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // A header line switches the scan on or off; lines before the first header are never
        // matched.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or with nothing before it is skipped; the first matching key wins.
        if (eq <= 0) continue;
        // The line was trimmed first, so trailing spaces are gone, but spaces after '=' stay:
        // "TITLE = Show" gives " Show".
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

ViewerShow LoadViewerShow(const QString& folder) {
    ViewerShow show;
    show.folder = folder;
    const QDir dir(folder);
    const QString settings = ReadText(dir.filePath(QStringLiteral("settings.ini")));
    show.title = IniValue(settings, QStringLiteral("GENERAL"), QStringLiteral("TITLE"));
    show.autoAdvance = IniValue(settings, QStringLiteral("GENERAL"),
                                QStringLiteral("AUTOADVANCE")) == QStringLiteral("1");
    bool ok = false;
    const int seconds = IniValue(settings, QStringLiteral("GENERAL"), QStringLiteral("ADV_SECONDS"))
                            .trimmed()
                            .toInt(&ok);
    // Unparsable text keeps the default of 5; zero or negative values become 1.
    if (ok) show.seconds = qMax(1, seconds);

    const QStringList lines =
        ReadText(dir.filePath(QStringLiteral("piclist.txt"))).split(QLatin1Char('\n'));
    for (QString name : lines) {
        // Removing '\r' lets CR LF lists work; the empty last piece after a final newline is then
        // skipped.
        if (name.endsWith(QLatin1Char('\r'))) name.chop(1);
        if (name.isEmpty()) continue;
        // The list names files of the show's own folder only.
        if (name.contains(QLatin1Char('/')) || name == QStringLiteral("..")) continue;
        show.pictures.append(dir.filePath(name));
    }
    return show;
}

}  // namespace tavrik::viewer
