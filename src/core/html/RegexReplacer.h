#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavrik {

// A compiled regular expression for replace-all on single-byte text (PCRE2, 8-bit, JIT where the
// platform has it). Settings: case-sensitive unless the expression switches it with an inline
// modifier such as "(?i)", "." also matches line breaks, repetition is greedy, "^" and "$" anchor
// at the start and the very end of the whole text only.
class RegexReplacer {
public:
    // Compiles the expression; throws TavrikError naming the problem and its 1-based position.
    explicit RegexReplacer(std::string_view expression);
    ~RegexReplacer();
    RegexReplacer(const RegexReplacer&) = delete;
    RegexReplacer& operator=(const RegexReplacer&) = delete;

    // The text with every match, left to right and without overlap, replaced by `replacement`
    // inserted literally ("$1" stays "$1"); after a match of zero length the search moves on by
    // one character. Throws TavrikError when the engine gives up on the text (a match limit).
    std::string ReplaceAll(std::string_view text, std::string_view replacement) const;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// Replace-all in one call: compiles `expression` and applies it to `text`.
std::string RegexReplaceAll(std::string_view expression, std::string_view text,
                            std::string_view replacement);

}  // namespace tavrik
