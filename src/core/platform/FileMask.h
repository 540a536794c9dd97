#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A compiled file mask: "*" any run of characters (path separators included), "?" exactly one,
// "[abc]", "[a-z]" and "[!a-z]" one character of (not of) a set; letters A-Z match either case.
// The whole text must match.
class FileMask {
public:
    // Throws "'%s' is an invalid mask at (%d)" for an unclosed or empty set.
    explicit FileMask(std::string_view mask);

    bool Matches(std::string_view text) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, AnyRun, Set } kind;
        unsigned char literal = 0;   // folded to upper case
        bool negated = false;
        std::vector<std::pair<unsigned char, unsigned char>> ranges;  // folded bounds
        bool MatchesChar(unsigned char c) const;
    };
    std::vector<Token> tokens_;
};

// One-shot form of FileMask(mask).Matches(text).
bool MatchesMask(std::string_view text, std::string_view mask);

}  // namespace tavrik
