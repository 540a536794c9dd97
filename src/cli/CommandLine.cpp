/*
 * Turns tavrik-batch's argument words into a BatchRequest and builds the --help text, both from
 * the shared option table. ParseBatchArguments makes one pass in which TakeOption looks each
 * option up and hands it to ApplyOption to set request fields, while other words are kept as
 * positionals in order. It then reads the command from the first positional, splits the rest into
 * KEY=VALUE, KEY@=PATH and files, and checks every given option's scope against the command. Any
 * problem ends with a request of kind Usage whose error is set.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "BatchOptions.h"
#include "engine/RunControl.h"
#include "imaging/PictureLimits.h"

namespace tavrik {

namespace {

// "KEY=VALUE" or "KEY@=PATH" where KEY is letters, digits and underscores; keys match without
// regard to letter case, as in the block.
bool SplitKeyValue(const std::string& arg, std::string& key, std::string& value, bool& fromFile) {
    // The first '=' splits, so "A=b=c" gives key "A" and value "b=c"; a word starting with '=' has
    // no key.
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    size_t keyEnd = eq;
    // An '@' just before the '=' marks a value to read from a file: "WIDTH@=w.txt" gives key
    // "WIDTH", value "w.txt", fromFile true, while "@=x" leaves an empty key and is refused on the
    // next check.
    fromFile = arg[eq - 1] == '@';
    if (fromFile) --keyEnd;
    if (keyEnd == 0) return false;
    for (size_t i = 0; i < keyEnd; ++i) {
        char c = arg[i];
        // A digit is allowed only after the first character, so "2x=3" is no key and the caller
        // keeps it as a file.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                  (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    key = arg.substr(0, keyEnd);
    value = arg.substr(eq + 1);
    return true;
}

// A whole number from 1 to `most`, or 0 when the text is not one.
std::int64_t WholeNumber(const std::string& text, std::int64_t most) {
    std::int64_t n = 0;
    const char* end = text.data() + text.size();
    // The whole text must parse: a sign, a space or a trailing character ("4x") fails the stop !=
    // end test, and an out-of-range value sets error; since 0 is below the range, returning 0
    // doubles as "not a number".
    const auto [stop, error] = std::from_chars(text.data(), end, n);
    if (error != std::errc() || stop != end || n < 1 || n > most) return 0;
    return n;
}

// One option and its argument, or a usage error.
std::string ApplyOption(const BatchOption& o, const std::string& value, BatchRequest& r) {
    // Options compare by their long name even when given in short form, because the table entry is
    // passed in. The result is "" on success; only --line-ends, --jobs, --max-pixels and
    // --memory-limit can fail. Options that take no value ignore `value`, and a name not listed
    // leaves r unchanged.
    const std::string_view n = o.name;
    if (n == "--undo-archive") {
        r.undoArchive = value;
    } else if (n == "--replace-archive") {
        r.replaceArchive = true;
    } else if (n == "--files-from") {
        // --files-from may be repeated; the lists are kept in the order given.
        r.filesFrom.push_back(value);
    } else if (n == "--null") {
        r.nullNames = true;
    } else if (n == "--dry-run") {
        r.dryRun = true;
    } else if (n == "--verbose") {
        r.verbose = true;
    } else if (n == "--quiet") {
        r.quiet = true;
    } else if (n == "--keep-going") {
        r.keepGoing = true;
    } else if (n == "--report") {
        r.reportFile = value;
    } else if (n == "--keep-dates") {
        r.keepDates = true;
    } else if (n == "--line-ends") {
        if (value != "crlf" && value != "keep")
            return "--line-ends takes crlf or keep: --line-ends=" + value;
        // Only the two spellings are accepted; anything else is a usage error and leaves
        // keepLineEnds as it was.
        r.keepLineEnds = value == "keep";
    } else if (n == "--recursive") {
        r.recursive = true;
    } else if (n == "--mask") {
        r.mask = value;
    } else if (n == "--jobs") {
        // A value that fails WholeNumber stores 0, which the next line turns into the error.
        r.jobs = static_cast<int>(WholeNumber(value, kMostJobs));
        if (r.jobs == 0) return "--jobs takes a number from 1 to 256, not '" + value + "'";
    } else if (n == "--max-pixels") {
        const std::optional<uint64_t> pixels = ParsePixelCount(value);
        if (!pixels) return "--max-pixels takes a whole number above 0, not '" + value + "'";
        r.maxPixels = *pixels;
    } else if (n == "--memory-limit") {
        const std::optional<uint64_t> bytes = ParseByteSize(value);
        if (!bytes) return "--memory-limit takes a size such as 512M or 2G, not '" + value + "'";
        r.memoryLimit = *bytes;
    } else if (n == "--force") {
        r.force = true;
    } else if (n == "--into") {
        r.undoInto = value;
    } else if (n == "--list") {
        // The information options only set the kind, and the last one given wins;
        // ParseBatchArguments then returns before looking at the positional words.
        r.kind = BatchRequest::Kind::List;
    } else if (n == "--help") {
        r.kind = BatchRequest::Kind::Usage;
    } else if (n == "--version") {
        r.kind = BatchRequest::Kind::Version;
    }
    return {};
}

std::string UnknownOption(const std::string& word) {
    std::string message = "unknown option " + word;
    const std::string_view nearest = NearestBatchOption(word);
    // When NearestBatchOption finds nothing, the message has no suggestion.
    if (!nearest.empty()) message += "; did you mean " + std::string(nearest) + "?";
    return message;
}

// A word that is not an option: the command, a KEY=VALUE or a file.
struct Positional {
    std::string word;
    bool afterDashes;  // after "--": a file, whatever it looks like
};

// Every option given, for the check that it belongs to the command.
using GivenOptions = std::vector<const BatchOption*>;

// Takes the option word args[i] (and its argument); returns a usage error or "".
std::string TakeOption(const std::vector<std::string>& args, size_t& i, BatchRequest& r,
                       GivenOptions& given) {
    // Called only for words of two or more characters starting with '-', so a[1] exists.
    const std::string& a = args[i];
    // A cluster of short flags: "-nq".
    if (a[1] != '-' && a.size() > 2) {
        for (size_t k = 1; k < a.size(); ++k) {
            const BatchOption* o = FindBatchOption(std::string{'-', a[k]});
            // One unknown letter, or one naming an option that needs an argument, rejects the
            // whole word.
            if (!o || !o->argument.empty()) return UnknownOption(a);
            given.push_back(o);
            ApplyOption(*o, {}, r);
        }
        return {};
    }
    // "--jobs=4" splits into name "--jobs" and value "4"; without '=' the whole word is the name.
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const BatchOption* o = FindBatchOption(name);
    if (!o) return UnknownOption(a);
    // Kept for the scope check, which can only run once the command is known.
    given.push_back(o);
    std::string value;
    if (eq != std::string::npos) {
        if (o->argument.empty()) return name + " takes no value";
        value = a.substr(eq + 1);
    } else if (!o->argument.empty()) {
        if (i + 1 >= args.size()) return name + " needs a value";
        // "--jobs 4": the next word is the value whatever it looks like, even "--", and i advances
        // so the caller's loop skips it.
        value = args[++i];
    }
    return ApplyOption(*o, value, r);
}

// The OptionScope bit a command's options must carry; List, Help, Usage and Version map to
// kForAny, so every option passes for them.
unsigned ScopeOf(BatchRequest::Kind kind) {
    switch (kind) {
        case BatchRequest::Kind::Run:
            return kForRun;
        case BatchRequest::Kind::Undo:
            return kForUndo;
        default:
            return kForAny;
    }
}

}  // namespace

// The column where --help's option texts start, and the width they are wrapped to.
constexpr size_t kHelpColumn = 26;
constexpr size_t kWidth = 100;

// Writes the usage lines, then one entry per option in table order: its spellings padded to the
// help column, then its help text wrapped.
std::string BatchUsage() {
    std::string text =
        "usage: tavrik-batch [OPTION ...] OPERATION [KEY=VALUE ...] [KEY@=PATH ...] [--] FILE "
        "...\n"
        "       tavrik-batch undo [--force] [--into DIR] FILE\n"
        "       tavrik-batch --list\n"
        "       tavrik-batch help OPERATION\n"
        "       tavrik-batch --version\n"
        "options (anywhere before --):\n";
    for (const BatchOption& o : BatchOptions()) {
        std::string left = "  " + std::string(o.name);
        if (!o.argument.empty())
            left += (o.argument == "crlf|keep" ? "=" : " ") + std::string(o.argument);
        if (o.shortName != 0) left += std::string(", -") + o.shortName;
        // Pads to kHelpColumn, but spellings already that wide get two spaces instead: 15
        // characters become 26, 30 become 32.
        left.resize(std::max<size_t>(left.size() + 2, kHelpColumn), ' ');
        text += left;
        // The help wrapped at kWidth columns, under its first line.
        const std::string help = (o.scope == kForUndo ? "undo: " : "") + std::string(o.help);
        size_t column = left.size();
        size_t start = 0;
        while (start < help.size()) {
            size_t end = help.find(' ', start);
            if (end == std::string::npos) end = help.size();
            const size_t length = end - start;
            // column equals kHelpColumn only at a line's start (padding exactly reached, or just
            // after a wrap), and there a word goes in with no space before it. Elsewhere a word
            // wraps when it would pass kWidth: at column 90 a 12-letter word needs 90+1+12=103 >
            // 100, so it starts a new line indented 26. A word longer than the room still goes on
            // unbroken.
            if (column > kHelpColumn && column + 1 + length > kWidth) {
                text += '\n' + std::string(kHelpColumn, ' ');
                column = kHelpColumn;
            } else if (column > kHelpColumn) {
                text += ' ';
                ++column;
            }
            text.append(help, start, length);
            column += length;
            start = end + 1;
        }
        text += '\n';
    }
    text += "SIGINT or SIGTERM finishes the current file and stops (exit 130 / 143).\n";
    return text;
}

BatchRequest ParseBatchArguments(const std::vector<std::string>& args) {
    BatchRequest r;
    // Returns a copy of r with kind Usage and the message, keeping whatever fields were set so
    // far.
    auto usage = [&](std::string message) {
        r.kind = BatchRequest::Kind::Usage;
        r.error = std::move(message);
        return r;
    };
    // Options first, wherever they stand before "--"; the other words keep their order.
    std::vector<Positional> words;
    GivenOptions given;
    bool dashes = false;
    // Run until an information option changes it while the words are read.
    r.kind = BatchRequest::Kind::Run;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (dashes) {
            words.push_back({a, true});
        } else if (a == "--") {
            dashes = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::string error = TakeOption(args, i, r, given);
            if (!error.empty()) return usage(std::move(error));
        } else {
            words.push_back({a, false});
        }
    }
    // The information commands need nothing else.
    if (r.kind != BatchRequest::Kind::Run) return r;

    if (words.empty()) return usage("no operation given");
    const std::string command = words.front().word;
    // The command is the first positional word, even when it came after "--".
    if (command == "help") {
        if (words.size() < 2) return usage("help needs an operation name");
        r.kind = BatchRequest::Kind::Help;
        r.operation = words[1].word;
        return r;
    }
    if (command == "undo") {
        // Exactly one word must follow "undo": "undo FILE" works, while "undo" alone or "undo A B"
        // fails.
        if (words.size() != 2) return usage("undo needs exactly one archive file");
        r.kind = BatchRequest::Kind::Undo;
        // The positional archive replaces any value --undo-archive set.
        r.undoArchive = words[1].word;
    } else {
        r.operation = command;
        for (size_t k = 1; k < words.size(); ++k) {
            std::string key, value;
            bool fromFile = false;
            // Words after "--" are always files, so a file named like "A=b" can be passed that
            // way.
            if (!words[k].afterDashes && SplitKeyValue(words[k].word, key, value, fromFile)) {
                (fromFile ? r.valueFiles : r.values).emplace_back(key, value);
            } else {
                r.files.push_back(words[k].word);
            }
        }
    }
    // An option passes when its scope shares a bit with the command's: a kForUndo option (2) under
    // Run (1) gives 0 and fails, while kForAny (255) passes everywhere.
    const unsigned scope = ScopeOf(r.kind);
    for (const BatchOption* o : given) {
        if ((o->scope & scope) != 0) continue;
        // An undo-only option is reported as such; any other option that fails is reported as not
        // applying to undo.
        return usage(std::string(o->name) +
                     (o->scope == kForUndo ? " applies to undo only" : " does not apply to undo"));
    }
    // "*" is the default mask, so only a different mask needs --recursive; an explicit "--mask
    // '*'" without --recursive still passes.
    if (r.mask != "*" && !r.recursive) return usage("--mask applies to --recursive only");
    if (r.nullNames && r.filesFrom.empty()) return usage("--null applies to --files-from only");
    if (r.replaceArchive && r.undoArchive.empty())
        return usage("--replace-archive applies to --undo-archive only");
    return r;
}

}  // namespace tavrik
