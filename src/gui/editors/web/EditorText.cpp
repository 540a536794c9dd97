#include "editors/web/EditorText.h"

#include <QStringDecoder>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "platform/SafeFile.h"

namespace tavrik {

EditorText DecodeEditorText(std::string_view bytes) {
    EditorText out;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError()) {
        out.text = std::move(text);
        out.utf8 = true;
    } else {
        out.text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        out.utf8 = false;
    }
    return out;
}

std::string EncodeEditorText(const QString& text, bool utf8) {
    std::string bytes;
    if (utf8) {
        bytes = text.toStdString();
    } else {
        // toLatin1 turns what Latin-1 cannot hold into "?".
        const QByteArray latin = text.toLatin1();
        bytes.assign(latin.constData(), size_t(latin.size()));
    }
    return ToCrLfLines(bytes);
}

EditorText ReadEditorFile(const QString& path) {
    const std::string bytes = ReadFileBytes(path.toStdString());
    // The editor's text ends at a NUL byte, so such a file would come back cut short on save.
    if (bytes.find('\0') != std::string::npos) {
        Fail("%s contains NUL bytes: it is not a text file and was not opened.",
             {path.toStdString()});
    }
    return DecodeEditorText(bytes);
}

}  // namespace tavrik
