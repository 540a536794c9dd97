/*
 * Rewrites an error message that names command-line keys so that it names the dialog's field
 * labels instead, and picks the first field it concerns.
 */
#include "common/FieldWording.h"

#include <QRegularExpression>

namespace tavrik {

namespace {

QString Quoted(const QString& label) {
    QString bare = label;
    // "&Tag name:" becomes "Tag name" in quotes: ampersands and one trailing colon are removed.
    bare.remove(QLatin1Char('&'));
    if (bare.endsWith(QLatin1Char(':'))) bare.chop(1);
    return QStringLiteral("\"") + bare.trimmed() + QStringLiteral("\"");
}

}  // namespace

FieldRefusal WordRefusalForDialog(const std::string& message,
                                  const std::vector<DialogField>& fields) {
    FieldRefusal out;
    out.text = QString::fromStdString(message);
    for (const DialogField& field : fields) {
        const QString key = QRegularExpression::escape(QString::fromStdString(field.key));
        const QString name = Quoted(field.label);
        // "with TAG=NAME" / "TAG=NAME" / "PRIORITY:" / "METATYPE must": the key as the command
        // line spells it, upper case.
        const QRegularExpression assignment(QStringLiteral("\\b(with )?%1=[^\\s.,;]*").arg(key));
        const QRegularExpression bare(QStringLiteral("\\b%1\\b").arg(key));
        bool named = false;
        if (out.text.contains(assignment)) {
            // For key TAG and label "&Tag:", "Stopped: with TAG=x." becomes "Stopped: in the field
            // "Tag"."; the value runs up to a space, dot, comma or semicolon.
            out.text.replace(assignment, QStringLiteral("in the field ") + name);
            named = true;
        }
        if (out.text.contains(bare)) {
            out.text.replace(bare, name);
            named = true;
        }
        // "The new extension is empty": the key's word in ordinary writing.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(key),
                                      QRegularExpression::CaseInsensitiveOption);
        // Only the first field of the list that the message mentions is kept; a case-insensitive
        // mention also counts, without any rewrite.
        if (!out.field && (named || out.text.contains(word))) out.field = &field;
    }
    // The closing request is added only when the text does not already quote that label.
    if (out.field && !out.text.contains(Quoted(out.field->label))) {
        out.text +=
            QStringLiteral("\n\nPlease correct the field %1.").arg(Quoted(out.field->label));
    }
    return out;
}

}  // namespace tavrik
