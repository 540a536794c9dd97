/*
 * Reads the tag, attribute, condition and action settings from the parameter block. It then walks
 * every tag with THtmlParser and tests the bare value of the attribute under relation 0 to 4:
 * equal, not equal, starts with, ends with, or contains (through a wildcard mask). For each tag
 * where the test holds, action 0 to 4 sets, prepends, appends, deletes the attribute or removes
 * the tag. An unknown relation never holds and an unknown action changes nothing; the parser's
 * edited text is returned.
 */
#include "html/ConditionalReplace.h"

#include <memory>

#include "engine/ParamBlock.h"
#include "html/ConversionOperations.h"
#include "html/HtmlParser.h"
#include "html/StringRoutines.h"
#include "platform/FileMask.h"

namespace tavrik {

std::string ConditionalReplaceCallback(const std::string& text, const std::string& block) {
    // Both names are compared in upper case, so the match ignores case.
    const std::string upperTag = UpperCaseText(ParamValue(block, ConditionalReplaceKeys::kTag));
    const std::string attribute = ParamValue(block, ConditionalReplaceKeys::kAttribute);
    const std::string condition = ParamValue(block, ConditionalReplaceKeys::kCondVal);
    const std::string actionValue = ParamValue(block, ConditionalReplaceKeys::kActionVal);
    const int relation = IntegerParam(block, ConditionalReplaceKeys::kRelation);
    const int action = IntegerParam(block, ConditionalReplaceKeys::kAction);
    // The "contains" mask is compiled at its first use, so a bad mask fails only on a page that
    // has a tag to test it on.
    std::unique_ptr<FileMask> mask;

    THtmlParser parser;
    parser.SetText(text);
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        if (tag.UpperName() != upperTag) continue;
        // Double quotes are trimmed so tests and the prepend and append actions work on the bare
        // value.
        const std::string v = TrimChar(tag.Params.Values(attribute), '"');
        bool holds = false;
        switch (relation) {
            case 0:
                holds = v == condition;
                break;
            case 1:
                holds = v != condition;
                break;
            case 2:
                holds =
                    v.size() >= condition.size() && v.compare(0, condition.size(), condition) == 0;
                break;
            case 3:
                holds = v.size() >= condition.size() &&
                        v.compare(v.size() - condition.size(), condition.size(), condition) == 0;
                break;
            case 4:
                // The mask is built once per call and reused for every later tag.
                if (!mask) mask = std::make_unique<FileMask>("*" + condition + "*");
                holds = mask->Matches(v);
                break;
            default:
                break;
        }
        if (!holds) continue;
        switch (action) {
            case 0:
                // New values are written back wrapped in double quotes.
                tag.Params.SetValue(attribute, EncloseChar(actionValue, '"'));
                break;
            case 1:
                // For example actionValue "../" and v "a.gif" give "\"../a.gif\"".
                tag.Params.SetValue(attribute, EncloseChar(actionValue + v, '"'));
                break;
            case 2:
                tag.Params.SetValue(attribute, EncloseChar(v + actionValue, '"'));
                break;
            case 3:
                tag.DeleteParam(attribute);
                break;
            case 4:
                parser.RemoveTag();
                break;
            default:
                break;
        }
    }
    return parser.TakeText();
}

}  // namespace tavrik
