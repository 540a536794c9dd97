// The core's refusals, reworded for a dialog: command-line key forms become the field's caption
// and the field the refusal is about is found.
#include <QTest>

#include "common/FieldWording.h"

using tavrik::DialogField;
using tavrik::WordRefusalForDialog;

// Each row rewords one core message against the three fields listed in refusalsNameTheField.
class FieldWordingTest : public QObject {
    Q_OBJECT
private slots:
    void refusalsNameTheField_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // "TAG=NAME" gives way to "in the field" and the field's caption, with its colon dropped.
        QTest::newRow("assignment form") << "Give the tag to remove with TAG=NAME."
                                         << "Give the tag to remove in the field \"Tag to "
                                            "Remove\"."
                                         << "TAG";
        // A leading key becomes the quoted caption; the "&" mnemonic and the colon are removed, so
        // "P&riority:" reads "Priority".
        QTest::newRow("key as a prefix") << "PRIORITY: 'x' is not a whole number."
                                         << "\"Priority\": 'x' is not a whole number."
                                         << "PRIORITY";
        // A key found only as an ordinary word leaves the message as it is, and a request to
        // correct that field is added.
        QTest::newRow("key as an ordinary word")
            << "The new extension is empty; nothing was renamed."
            << "The new extension is empty; nothing was renamed.\n\nPlease correct the field "
               "\"Target Extension\"."
            << "EXTENSION";
        // With no key in the message, the text is unchanged and no field is found.
        QTest::newRow("no field named") << "The file cannot be read."
                                        << "The file cannot be read."
                                        << "";
    }
    void refusalsNameTheField() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, key);
        const std::vector<DialogField> fields = {
            {"TAG", "Tag to Remove:", nullptr},
            {"PRIORITY", "P&riority:", nullptr},
            {"EXTENSION", "&Target Extension:", nullptr},
        };
        const auto refusal = WordRefusalForDialog(message.toStdString(), fields);
        QCOMPARE(refusal.text, text);
        // A null field maps to an empty QString, matching the "" key of the last row.
        QCOMPARE(refusal.field ? QString::fromStdString(refusal.field->key) : QString(), key);
    }
};

QTEST_MAIN(FieldWordingTest)
#include "FieldWordingTest.moc"
