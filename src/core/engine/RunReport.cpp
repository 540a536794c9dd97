/*
 * Turns a pass's outcomes into a run report and writes that report as JSON. ReportOfRun builds one
 * entry per queued file, in queue order, and fills in any file the pass did not report. ReportJson
 * writes the operation, the start time, the count of each status and one object per file. It
 * builds the JSON strings itself, checking UTF-8 by hand. A byte outside UTF-8 becomes U+FFFD in
 * the text, and a path that is not UTF-8 also gets its raw bytes in Base64 under a "_bytes" key.
 */
#include "engine/RunReport.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "engine/OperationTable.h"
#include "engine/Queue.h"

namespace tavrik {

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t Utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte gives the length: 0xC3 has top bits 110, so (0xC3 >> 5) == 6 gives 2; a stray
    // continuation byte such as 0x80 gives 0.
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    // A sequence cut off by the end of the text counts as invalid rather than being read past the
    // end.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        // Every following byte must have the form 10xxxxxx.
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

void AppendEscaped(std::string& out, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// A byte that is not part of UTF-8 becomes U+FFFD; a name keeps its bytes in *_bytes.
void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            // These three bytes are U+FFFD in UTF-8, written in place of one invalid byte; the
            // scan then goes on at the next byte.
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (length > 1) {
            out.append(text, i, length);
            i += length;
        } else {
            // Of the one-byte characters, only the quote, the backslash and control characters
            // below 0x20 need escaping in JSON.
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                AppendEscaped(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
        }
    }
    out += '"';
}

void AppendStringOrNull(std::string& out, const std::string& text) {
    // Empty text is written as null, so a file with no reason reports "reason": null.
    if (text.empty()) {
        out += "null";
    } else {
        AppendString(out, text);
    }
}

std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every 3 input bytes, or part of them, become 4 characters: 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // With n real bytes in the group, n+1 digits are written and the rest are '='; one
        // leftover byte gives two digits and "==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

// "key": "name", and "key_bytes": "base64" when the name is not UTF-8.
void AppendName(std::string& out, const char* key, const std::string& name) {
    out += '"';
    out += key;
    out += "\": ";
    AppendString(out, name);
    // A UTF-8 name is fully given by the string above, so the Base64 copy is added only for a name
    // that AppendString changed.
    if (IsUtf8(name)) return;
    out += ", \"";
    out += key;
    out += "_bytes\": \"";
    out += Base64(name);
    out += '"';
}

void AppendSize(std::string& out, std::int64_t size) {
    // A size of -1, meaning not known, is written as null.
    out += size < 0 ? std::string("null") : std::to_string(size);
}

}  // namespace

std::string IsoTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // Uses UTC to match the trailing Z in the format.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

RunReport ReportOfRun(const Operation& op, std::string started,
                      const std::vector<std::string>& files,
                      const std::map<int, FileOutcome>& reported) {
    RunReport report{op.command, std::move(started), {}};
    // Only a generator with no reported file at all is treated as having read every file; any
    // reported outcome makes the gaps "not reached".
    const bool leftAlone = reported.empty() && op.pass == PassKind::Generator;
    report.files.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const auto found = reported.find(static_cast<int>(i));
        if (found != reported.end()) {
            report.files.push_back(found->second);
            continue;
        }
        FileOutcome f;
        f.path = files[i];
        f.status = leftAlone ? FileStatus::Unchanged : FileStatus::Skipped;
        if (!leftAlone) f.reason = kNotReached;
        report.files.push_back(f);
    }
    return report;
}

RunReport ReportOfRun(const Operation& op, std::string started, const TQueue& queue) {
    std::map<int, FileOutcome> reported;
    const std::vector<FileOutcome>& outcomes = queue.Outcomes();
    // Outcomes of another length are not this run's: no pass ran.
    if (outcomes.size() == queue.Files().size()) {
        for (size_t i = 0; i < outcomes.size(); ++i)
            reported.emplace(static_cast<int>(i), outcomes[i]);
    }
    return ReportOfRun(op, std::move(started), queue.Files(), reported);
}

std::string ReportJson(const RunReport& report) {
    std::string out = "{\"operation\": ";
    AppendString(out, report.operation);
    out += ", \"started\": ";
    AppendString(out, report.started);
    int counts[4] = {};
    // The counts are indexed by the enum's value, and the array has one slot for each of the four
    // statuses.
    for (const FileOutcome& f : report.files) ++counts[static_cast<int>(f.status)];
    out += ", \"counts\": {";
    for (const FileStatus status :
         {FileStatus::Changed, FileStatus::Unchanged, FileStatus::Skipped, FileStatus::Failed}) {
        // Changed comes first in the list, so every later status is preceded by a comma.
        if (status != FileStatus::Changed) out += ", ";
        AppendString(out, FileStatusName(status));
        out += ": " + std::to_string(counts[static_cast<int>(status)]);
    }
    out += "}, \"files\": [";
    for (size_t i = 0; i < report.files.size(); ++i) {
        const FileOutcome& f = report.files[i];
        out += i == 0 ? "\n  {" : ",\n  {";
        AppendName(out, "path", f.path);
        out += ", ";
        // A file that was not renamed reports its own path as new_path.
        AppendName(out, "new_path", f.newPath.empty() ? f.path : f.newPath);
        out += ", \"status\": ";
        AppendString(out, FileStatusName(f.status));
        out += ", \"reason\": ";
        AppendStringOrNull(out, f.reason);
        out += ", \"bytes_before\": ";
        AppendSize(out, f.bytesBefore);
        out += ", \"bytes_after\": ";
        AppendSize(out, f.bytesAfter);
        out += '}';
    }
    // An empty file list closes as "[]}" with no line break inside the brackets.
    out += report.files.empty() ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace tavrik
