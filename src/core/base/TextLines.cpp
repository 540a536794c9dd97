#include "base/TextLines.h"

#include <algorithm>
#include <cstring>

namespace tavrik {

namespace {

// What one pass over the line breaks finds.
struct BreakScan {
    bool hasNul = false;
    bool paired = true;  // every CR followed by LF, every LF preceded by CR
};

// Sixty-four bytes at a time: a block is paired when its LF bits are its CR bits moved on by
// one (with the CR that ended the block before). With `findNul` the scan goes on for a NUL
// once the answer on pairs is known, and stops at the first.
BreakScan ScanBreaks(std::string_view text, bool findNul) {
    BreakScan scan;
    const char* data = text.data();
    const size_t n = text.size();
    uint64_t crBefore = 0;
    for (size_t i = 0; i < n; i += 64) {
        const size_t count = std::min<size_t>(64, n - i);
        const LineEndBits bits =
            count == 64 ? LineEndBitsOf(data + i) : LineEndBitsOfTail(data + i, count);
        if (bits.nul != 0 && findNul) {
            scan.hasNul = true;
            return scan;
        }
        if (bits.lf != ((bits.cr << 1) | crBefore)) {
            scan.paired = false;
            const size_t rest = i + count;
            if (findNul) scan.hasNul = std::memchr(data + rest, '\0', n - rest) != nullptr;
            return scan;
        }
        crBefore = bits.cr >> 63;
    }
    return scan;
}

// Paired breaks make CR LF lines when the text is empty or ends with its last line's break (a
// CR in the very last byte is caught here too).
bool EndsAsCrLfLines(std::string_view text, const BreakScan& scan) {
    return scan.paired && (text.empty() || text.back() == '\n');
}

}  // namespace

bool IsCrLfLines(std::string_view text) {
    return EndsAsCrLfLines(text, ScanBreaks(text, false));
}

TextForm ScanTextForm(std::string_view text) {
    const BreakScan scan = ScanBreaks(text, true);
    TextForm form;
    form.hasNul = scan.hasNul;
    form.crLfLines = !scan.hasNul && EndsAsCrLfLines(text, scan);
    return form;
}

std::string ToCrLfLines(std::string_view text) {
    if (IsCrLfLines(text)) return std::string(text);
    return ConvertToCrLfLines(text);
}

std::string ConvertToCrLfLines(std::string_view text) {
    const char* data = text.data();
    const size_t n = text.size();
    std::string out;
    out.reserve(n + n / 16 + 2);
    size_t start = 0;  // of the line not yet copied
    uint64_t crBefore = 0;
    // A line ends at every CR and at every LF that does not follow a CR: sixty-four bytes'
    // worth of line ends at a time, from the bits of the block.
    for (size_t i = 0; i < n; i += 64) {
        const size_t count = std::min<size_t>(64, n - i);
        const LineEndBits bits =
            count == 64 ? LineEndBitsOf(data + i) : LineEndBitsOfTail(data + i, count);
        uint64_t ends = bits.cr | (bits.lf & ~((bits.cr << 1) | crBefore));
        crBefore = bits.cr >> 63;
        for (; ends != 0; ends &= ends - 1) {
            const size_t end = i + static_cast<size_t>(__builtin_ctzll(ends));
            out.append(data + start, end - start).append("\r\n", 2);
            start = end + (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? 2 : 1);
        }
    }
    if (start < n) out.append(data + start, n - start).append("\r\n", 2);
    return out;
}

}  // namespace tavrik
