#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrik {

// An error that ends the current step (a pass, a dialog handler); its text is shown to the user.
class TavrikError : public std::runtime_error {
public:
    explicit TavrikError(const std::string& message) : std::runtime_error(message) {}
};

// What an exception says to the user: its message, or "not enough memory" where the library
// would say "std::bad_alloc".
std::string ErrorText(const std::exception& error);

// Fills "%s" and "%d" placeholders in order with the given texts ("%%" is a literal "%").
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// Throws a TavrikError with the pattern filled in.
[[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args = {});

}  // namespace tavrik
