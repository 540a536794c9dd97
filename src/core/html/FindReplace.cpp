#include "html/FindReplace.h"

#include <memory>
#include <string_view>

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "base/TextLines.h"
#include "html/RegexReplacer.h"
#include "html/ReplaceListFile.h"
#include "html/StringRoutines.h"
#include "html/WildcardPattern.h"

namespace tavrik {

namespace {

// The text without trailing characters with codes up to 32 (blanks and line breaks).
std::string TrimRightBlanks(std::string text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    text.resize(end);
    return text;
}

// True when the block has a line for `key`, even one with an empty value.
bool HasParamLine(std::string_view block, std::string_view key) {
    bool found = false;
    ForEachLine(block, [&](std::string_view line) {
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && EqualsNoCase(line.substr(0, eq), key)) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

// The compiled expression of the run: every file of a run uses the same one, so it is compiled
// (and JIT-compiled) once rather than per file.
const RegexReplacer& CompiledExpression(const std::string& expression) {
    thread_local std::string lastExpression;
    thread_local std::unique_ptr<RegexReplacer> last;
    if (!last || lastExpression != expression) {
        last.reset();
        last = std::make_unique<RegexReplacer>(expression);
        lastExpression = expression;
    }
    return *last;
}

}  // namespace

std::string FindReplaceCallback(const std::string& text, const std::string& block) {
    const std::string find = TrimRightBlanks(UnpackLines(ParamValue(block, "FIND")));
    const std::string replace = TrimRightBlanks(UnpackLines(ParamValue(block, "REPLACE")));
    // An empty expression would match between every two characters and scatter the
    // replacement through the whole file: no mode does anything with an empty find.
    if (find.empty()) return text;
    if (ParamFlag(block, "REGEX")) return CompiledExpression(find).ReplaceAll(text, replace);
    const bool caseSensitive = ParamFlag(block, "CASESENSITIVE");
    if (ParamFlag(block, "WILDCARDS")) return WildcardReplace(text, find, replace, caseSensitive);
    return ReplaceAllText(text, find, replace, caseSensitive);
}

std::string PrepareFindReplaceBlock(const std::string& block) {
    const std::string path = ParamValue(block, "LIST");
    if (path.empty()) return block;
    if (HasParamLine(block, "FIND") || HasParamLine(block, "REPLACE")) {
        Fail("Give either LIST or FIND and REPLACE, not both");
    }
    const ReplaceList list = ReadReplaceList(path);
    std::string out = block;
    if (!out.empty() && out.back() != '\n') out += kCrLf;
    AppendParam(out, "FIND", PackLines(list.find));
    AppendParam(out, "REPLACE", PackLines(list.replace));
    return out;
}

}  // namespace tavrik
