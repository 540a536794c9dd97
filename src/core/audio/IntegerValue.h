#pragma once

#include <string_view>

namespace tavrik {

// A decimal integer as typed in a parameter block: optional leading spaces, an optional sign,
// then digits only. Throws TavrikError "'%s' is not a valid integer value" for anything else
// or a number outside the int range.
int IntegerValue(std::string_view text);

}  // namespace tavrik
