/*
 * Builds the caption from the file name only, e.g. "/site/index.html" modified gives " Web Editor
 * - index.html (modified)".
 */
#include "editors/web/WebEditorCaption.h"

#include <QFileInfo>

namespace tavrik {

QString WebEditorCaption(const QString& path, bool modified) {
    if (path.isEmpty()) return QStringLiteral(" Web Editor");
    QString caption = QStringLiteral(" Web Editor - ") + QFileInfo(path).fileName();
    if (modified) caption += QStringLiteral(" (modified)");
    return caption;
}

}  // namespace tavrik
