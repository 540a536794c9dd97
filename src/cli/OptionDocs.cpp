/*
 * Generates, from the option table, the manual page's OPTIONS entries in roff and the word list
 * and case patterns used by the bash completion. Each output walks BatchOptions() in table order,
 * so each one lists the same options as --help.
 */
#include "OptionDocs.h"

#include "BatchOptions.h"

namespace tavrik {

namespace {

// Text for roff: a backslash is written \e, a hyphen \- (so that it is not a dash).
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            // A bare backslash would start a roff escape; "\e" prints one.
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// "refuse pictures" -> "Refuse pictures."
std::string Sentence(std::string_view text) {
    std::string s(text);
    // Only an ASCII lowercase first letter is raised, and a text already ending in '.' gets no
    // second one.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

// The spellings of an option joined by `separator`, and its short form.
std::string Spellings(const BatchOption& o, const char* separator) {
    std::string s(o.name);
    if (o.shortName != 0) s += std::string(separator) + "-" + o.shortName;
    return s;
}

// Joins the spellings of the options `wanted` accepts with '|', short forms included:
// "--dry-run|-n|--report".
std::string Pattern(bool (*wanted)(const BatchOption&)) {
    std::string pattern;
    for (const BatchOption& o : BatchOptions()) {
        if (!wanted(o)) continue;
        if (!pattern.empty()) pattern += '|';
        pattern += Spellings(o, "|");
    }
    return pattern;
}

}  // namespace

std::string OptionsRoff() {
    std::string roff;
    for (const BatchOption& o : BatchOptions()) {
        roff += ".TP\n";
        const std::string name = Roff(o.name);
        const std::string shortName =
            o.shortName != 0 ? std::string(" \", \" \\-") + o.shortName : "";
        if (o.argument.empty()) {
            roff += ".BR " + name + shortName + "\n";
        } else if (o.argument == "crlf|keep") {
            // The spaces around the bar split the arguments, so the two values are bold and "|" is
            // plain.
            roff += ".BR " + name + "=crlf | keep" + shortName + "\n";
        } else {
            roff += ".BI \"" + name + " \" " + std::string(o.argument) + shortName + "\n";
        }
        const std::string help =
            o.scope == kForUndo ? "With undo: " + std::string(o.help) + "." : Sentence(o.help);
        roff += Roff(help) + "\n";
        if (!o.details.empty()) roff += Roff(Sentence(o.details)) + "\n";
    }
    return roff;
}

std::string OptionWords() {
    std::string words;
    for (const BatchOption& o : BatchOptions()) {
        if (!words.empty()) words += ' ';
        words += Spellings(o, " ");
    }
    return words;
}

std::string OptionsTakingValuePattern() {
    return Pattern([](const BatchOption& o) { return !o.argument.empty(); });
}

std::string OptionsTakingPathPattern() {
    return Pattern([](const BatchOption& o) { return TakesPath(o); });
}

}  // namespace tavrik
