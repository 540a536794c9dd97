// The tag scanner: walks a page tag by tag while the input's first piece drives the edits a
// callback makes (attribute changes, renames, deletions, tag removal).
#include "FuzzSupport.h"
#include "html/HtmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrik::fuzz::Pieces pieces(data, size);
    const std::string actions = pieces.Next();
    const std::string name = pieces.Next();
    const std::string value = pieces.Next();
    tavrik::THtmlParser parser;
    parser.SetText(pieces.Rest());
    size_t step = 0;
    while (parser.NextTag()) {
        tavrik::TTag* tag = parser.CurrentTag();
        if (!tag) break;
        (void)tag->UpperName();
        (void)tag->GetParam(name);
        const char action = actions.empty() ? 0 : actions[step++ % actions.size()];
        switch (action % 6) {
            case 1:
                tag->SetParam(name, value, action & 8);
                break;
            case 2:
                tag->DeleteParam(name);
                break;
            case 3:
                tag->RenameParam(name, value);
                break;
            case 4:
                tag->Params.SetValue(name, value);
                break;
            case 5:
                parser.RemoveTag();
                break;
            default:
                break;
        }
    }
    (void)parser.TakeText();
    return 0;
}
