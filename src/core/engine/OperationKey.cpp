/*
 * Builds key descriptions and checks a key's value against its range: integer keys use
 * minimum..maximum, and choice keys use the positions of their choices. KeyValueProblem turns a
 * value into a refusal message or empty text; ReadIntegerKey reads the value from a block, parses
 * it, then applies that check.
 */
#include "engine/OperationKey.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"

namespace tavrik {

namespace {

// A sign and decimal digits only: a whole number, however large.
bool IsDecimalNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // One optional sign is allowed after leading spaces; a lone sign or blank text is no number.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string OutOfRange(const std::string& name, int minimum, int maximum, std::string_view value) {
    return name + " must lie between " + std::to_string(minimum) + " and " +
           std::to_string(maximum) + ", not " + std::string(value) + ".";
}

}  // namespace

OperationKey IntegerKey(std::string name, std::string defaultValue, std::string help, int minimum,
                        int maximum) {
    OperationKey key;
    key.name = std::move(name);
    key.type = KeyType::Integer;
    key.defaultValue = std::move(defaultValue);
    key.help = std::move(help);
    key.minimum = minimum;
    key.maximum = maximum;
    return key;
}

OperationKey PathKey(std::string name, std::string help, std::string fileNameWhen) {
    OperationKey key;
    key.name = std::move(name);
    key.type = KeyType::Path;
    key.help = std::move(help);
    key.fileNameWhen = std::move(fileNameWhen);
    return key;
}

std::string KeyValueProblem(const OperationKey& key, std::string_view value) {
    if (key.type != KeyType::Integer && key.type != KeyType::Choice) return {};
    if (value.empty()) return {};
    // With three choices the range is 0..2; with none, maximum is -1 and every number is refused.
    const int minimum = key.type == KeyType::Choice ? 0 : key.minimum;
    const int maximum =
        key.type == KeyType::Choice ? static_cast<int>(key.choices.size()) - 1 : key.maximum;
    int number = 0;
    try {
        number = ParseInteger(value);
    } catch (const TavrikError&) {
        // Too many digits for a whole number is out of range; anything else is no number.
        if (IsDecimalNumber(value)) return OutOfRange(key.name, minimum, maximum, value);
        return {};
    }
    if (number < minimum || number > maximum) {
        // The message quotes the parsed number rather than the text as written.
        return OutOfRange(key.name, minimum, maximum, std::to_string(number));
    }
    return {};
}

int ReadIntegerKey(std::string_view block, const OperationKey& key) {
    const std::string value = ParamValue(block, key.name);
    // Parsing comes first, so text that is no number throws ParseInteger's error here; the check
    // then only refuses out-of-range values.
    const int number = ParseInteger(value);
    if (std::string reason = KeyValueProblem(key, value); !reason.empty()) {
        throw TavrikError(reason);
    }
    return number;
}

}  // namespace tavrik
