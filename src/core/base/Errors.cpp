/*
 * Turns exceptions into user text and builds error messages from simple patterns; Fail throws the
 * filled-in message as a TavrikError.
 */
#include "base/Errors.h"

#include <new>

namespace tavrik {

std::string ErrorText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "not enough memory";
    return error.what();
}

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            char kind = pattern[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            // %d takes a text just like %s. A placeholder with no argument left, or a trailing %,
            // is copied as written, and surplus arguments are dropped.
            if ((kind == 's' || kind == 'd') && next != args.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
    throw TavrikError(FormatMessage(pattern, args));
}

}  // namespace tavrik
