// The wildcard matcher: pattern, replacement and text from the input, both letter-case modes.
#include "FuzzSupport.h"
#include "html/WildcardPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tavrik::fuzz::Pieces pieces(data + 1, size - 1);
    const std::string find = pieces.Next();
    const std::string replace = pieces.Next();
    const std::string text = pieces.Rest();
    (void)tavrik::WildcardReplace(text, find, replace, data[0] & 1);
    const auto elements = tavrik::CompileWildcards(find);
    (void)tavrik::FindWildcardMatch(text, data[0] >> 1, elements, data[0] & 1);
    return 0;
}
