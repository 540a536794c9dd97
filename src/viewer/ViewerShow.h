#pragma once

#include <QString>
#include <QStringList>

namespace tavrik::viewer {

// What a standalone show folder asks the viewer to play.
struct ViewerShow {
    QString folder;            // the show's folder
    QString title;             // TITLE of settings.ini
    bool autoAdvance = false;  // AUTOADVANCE is "1"
    int seconds = 5;           // ADV_SECONDS, at least 1
    QStringList pictures;      // full paths, in the order of piclist.txt
};

// Reads piclist.txt (one file name a line, CR LF or LF, blank lines skipped; names with a
// folder part are refused so a list cannot reach outside the show) and the [GENERAL] section of
// settings.ini from the folder. Missing files give an empty list and the defaults.
ViewerShow LoadViewerShow(const QString& folder);

// The value of `key` in `section` of an INI text (names compared ignoring letter case); empty
// when absent.
QString IniValue(const QString& text, const QString& section, const QString& key);

}  // namespace tavrik::viewer
