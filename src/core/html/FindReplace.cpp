#include "html/FindReplace.h"

#include <memory>
#include <string_view>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "engine/ParamBlock.h"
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

FindReplaceRequest ReadFindReplaceRequest(std::string_view block) {
    FindReplaceRequest r;
    r.find = TrimRightBlanks(UnpackLines(ParamValue(block, FindReplaceKeys::kFind)));
    r.replace = TrimRightBlanks(UnpackLines(ParamValue(block, FindReplaceKeys::kReplace)));
    r.regex = ParamFlag(block, FindReplaceKeys::kRegex);
    r.wildcards = ParamFlag(block, FindReplaceKeys::kWildcards);
    r.caseSensitive = ParamFlag(block, FindReplaceKeys::kCaseSensitive);
    return r;
}

std::string FindReplaceText(const std::string& text, const FindReplaceRequest& r) {
    // An empty expression would match between every two characters and scatter the
    // replacement through the whole file: no mode does anything with an empty find.
    if (r.find.empty()) return text;
    if (r.regex) return CompiledExpression(r.find).ReplaceAll(text, r.replace);
    if (r.wildcards) return WildcardReplace(text, r.find, r.replace, r.caseSensitive);
    return ReplaceAllText(text, r.find, r.replace, r.caseSensitive);
}

std::string FindReplaceCallback(const std::string& text, const std::string& block) {
    return FindReplaceText(text, ReadFindReplaceRequest(block));
}

std::string PrepareFindReplaceBlock(const std::string& block) {
    const std::string path = ParamValue(block, FindReplaceKeys::kList);
    if (path.empty()) return block;
    if (HasParam(block, FindReplaceKeys::kFind) || HasParam(block, FindReplaceKeys::kReplace)) {
        Fail("Give either LIST or FIND and REPLACE, not both");
    }
    const ReplaceList list = ReadReplaceList(path);
    std::string out = block;
    if (!out.empty() && out.back() != '\n') out += kCrLf;
    AppendParam(out, FindReplaceKeys::kFind, PackLines(list.find));
    AppendParam(out, FindReplaceKeys::kReplace, PackLines(list.replace));
    return out;
}

}  // namespace tavrik
