#pragma once

#include <QString>

namespace tavrik {

// The editor area's caption for the web editor: " Web Editor - " and the file's name (no
// folder), then " (modified)" while there are unsaved changes; " Web Editor" with no file.
QString WebEditorCaption(const QString& path, bool modified);

}  // namespace tavrik
