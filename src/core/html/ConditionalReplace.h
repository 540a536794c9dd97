#pragma once

#include <string>

namespace tavrik {

// For every tag named TAG whose ATTRIBUTE value stands in RELATION to CONDVAL, applies ACTION:
// set the attribute to ACTIONVAL, put ACTIONVAL before or after its value, remove the attribute or
// remove the whole tag.
std::string ConditionalReplaceCallback(const std::string& text, const std::string& block);

}  // namespace tavrik
