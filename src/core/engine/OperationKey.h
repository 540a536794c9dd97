#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The kind of value a key takes; the command line's help and the dialogs' controls use it.
enum class KeyType { Text, Flag, Integer, Choice, Colour, PackedLines, Path };

// One key of an operation's parameter block.
struct OperationKey {
    OperationKey() = default;
    OperationKey(std::string keyName, KeyType keyType, std::string keyDefault, std::string keyHelp,
                 std::vector<std::string> keyChoices = {})
        : name(std::move(keyName)),
          type(keyType),
          defaultValue(std::move(keyDefault)),
          help(std::move(keyHelp)),
          choices(std::move(keyChoices)) {}

    std::string name;  // "TAG", "BOUNDING_RECT"
    KeyType type = KeyType::Text;
    std::string defaultValue;  // written when the caller gives none (empty: nothing written)
    std::string help;          // one line for `tavrik-batch help`
    std::vector<std::string> choices;  // for KeyType::Choice: the texts of positions 0, 1, ...
    // For KeyType::Integer: the values the operation takes, both ends included.
    int minimum = 0;
    int maximum = 0;
    // For KeyType::Path: the flag key whose "1" makes the operation read the value as a file
    // name; empty: it always does. A value read otherwise is used as written (an address).
    std::string fileNameWhen;
};

// A whole-number key with its range.
OperationKey IntegerKey(std::string name, std::string defaultValue, std::string help, int minimum,
                        int maximum);

// A path key without default.
OperationKey PathKey(std::string name, std::string help, std::string fileNameWhen = {});

// Why the value cannot be given to the key, or empty. A number key's value must lie in its
// range and a choice key's value must be one of its positions; an empty value and text that
// is no number at all are left to the operation's own reader, which names them in its words.
std::string KeyValueProblem(const OperationKey& key, std::string_view value);

// The number key's value in the block, refused (TavrikError) outside the key's range.
int ReadIntegerKey(std::string_view block, const OperationKey& key);

}  // namespace tavrik
