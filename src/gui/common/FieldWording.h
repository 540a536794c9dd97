#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace tavrik {

// A field of an operation dialog: the block key it fills, its caption as the user reads it
// ("Tag to Remove") and its control.
struct DialogField {
    std::string key;
    QString label;
    QWidget* widget = nullptr;
};

// A refusal of the core, worded for a dialog: the field it is about (nullptr when the message
// names none) and the message with command-line forms such as "TAG=NAME" or "PRIORITY:" turned
// into the field's caption.
struct FieldRefusal {
    const DialogField* field = nullptr;
    QString text;
};

FieldRefusal WordRefusalForDialog(const std::string& message,
                                  const std::vector<DialogField>& fields);

}  // namespace tavrik
