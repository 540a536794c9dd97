#include "engine/RunReport.h"

#include <ctime>

#include "engine/OperationTable.h"
#include "engine/Queue.h"

namespace tavrik {

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t Utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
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

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            AppendEscaped(out, c);  // a stray byte, read as Latin-1
            ++i;
        } else if (length > 1) {
            out.append(text, i, length);
            i += length;
        } else {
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
    if (text.empty()) {
        out += "null";
    } else {
        AppendString(out, text);
    }
}

void AppendSize(std::string& out, std::int64_t size) {
    out += size < 0 ? std::string("null") : std::to_string(size);
}

}  // namespace

std::string IsoTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

RunReport ReportOfRun(const Operation& op, std::string started,
                      const std::vector<std::string>& files,
                      const std::map<int, FileOutcome>& reported) {
    RunReport report{op.command, std::move(started), {}};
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
    out += ", \"files\": [";
    for (size_t i = 0; i < report.files.size(); ++i) {
        const FileOutcome& f = report.files[i];
        out += i == 0 ? "\n  {\"path\": " : ",\n  {\"path\": ";
        AppendString(out, f.path);
        out += ", \"new_path\": ";
        AppendString(out, f.newPath.empty() ? f.path : f.newPath);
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
    out += report.files.empty() ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace tavrik
