#include "palette/FuzzyMatch.h"

namespace tavrik {

int FuzzyScore(const QString& pattern, const QString& text) {
    int score = 0;
    int at = 0;         // next position of `text` to look at
    int previous = -2;  // where the previous letter of the pattern was found
    for (const QChar p : pattern) {
        if (p.isSpace()) continue;
        const QChar wanted = p.toCaseFolded();
        while (at < text.size() && text[at].toCaseFolded() != wanted) ++at;
        if (at == text.size()) return -1;
        const bool wordStart = at == 0 || !text[at - 1].isLetterOrNumber();
        score += 1 + (at == previous + 1 ? 4 : 0) + (wordStart ? 6 : 0);
        previous = at++;
    }
    return score;
}

}  // namespace tavrik
