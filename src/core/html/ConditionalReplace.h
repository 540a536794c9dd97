#pragma once

#include <string>

namespace tavrik {

// For every tag named TAG whose ATTRIBUTE value stands in RELATION to CONDVAL, applies ACTION:
// set the attribute to ACTIONVAL, put ACTIONVAL before or after its value, remove the attribute or
// remove the whole tag.
std::string ConditionalReplaceCallback(const std::string& text, const std::string& block);

// The key names of the conditional-replace block.
struct ConditionalReplaceKeys {
    static constexpr const char* kTag = "TAG";
    static constexpr const char* kAttribute = "ATTRIBUTE";
    static constexpr const char* kCondVal = "CONDVAL";
    static constexpr const char* kActionVal = "ACTIONVAL";
    static constexpr const char* kRelation = "RELATION";
    static constexpr const char* kAction = "ACTION";
};

}  // namespace tavrik
