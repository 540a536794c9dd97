/*
 * Gathers the files a run is asked for from the command line and the --files-from lists, expands
 * folders under --recursive, and marks paths that cannot be queued. CollectNamedFiles builds the
 * NamedFile list in order. WithLeftOutFiles later merges the queued files' report with the
 * left-out entries; it takes the queued outcomes to match, one by one and in order, the entries
 * whose leftOut is empty.
 */
#include "NamedFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <set>

#include "CommandLine.h"
#include "base/Errors.h"
#include "files/FolderWalk.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// Why a named path cannot be queued as it is, or "" when it can (or the pass should say why).
std::string LeftOutReason(const std::string& path, bool recursive) {
    struct stat st;
    // stat follows links, so a link to nothing fails with ENOENT and reads "not found".
    if (::stat(path.c_str(), &st) != 0) {
        // A link to nothing is not found either; other errors are the pass's to report.
        return errno == ENOENT || errno == ENOTDIR ? "not found" : "";
    }
    // Under --recursive a folder gets no reason, so the caller expands it.
    if (S_ISDIR(st.st_mode) && !recursive) return "is a folder (use --recursive)";
    return "";
}

}  // namespace

bool ReadFileList(const std::string& source, bool nullNames, std::istream& in,
                  std::vector<std::string>& names, std::string& error) {
    std::string content;
    if (source == "-") {
        // "-" reads the whole stream in one go.
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        try {
            content = ReadFileBytes(source);
        } catch (const TavrikError& e) {
            error = e.what();
            return false;
        }
    }
    const char end = nullNames ? '\0' : '\n';
    size_t start = 0;
    while (start < content.size()) {
        size_t stop = content.find(end, start);
        if (stop == std::string::npos) stop = content.size();
        // Empty pieces are dropped: "a\n\nb" gives "a" and "b", and a last name with no terminator
        // is kept. With NUL endings a newline is part of a name.
        if (stop > start) names.push_back(content.substr(start, stop - start));
        start = stop + 1;
    }
    return true;
}

bool CollectNamedFiles(const BatchRequest& r, std::istream& in, std::vector<NamedFile>& named,
                       std::string& error) {
    // Command-line files come first, then each list's names in list order.
    std::vector<std::string> given = r.files;
    for (const std::string& list : r.filesFrom) {
        if (!ReadFileList(list, r.nullNames, in, given, error)) return false;
    }
    const std::string here = WorkingFolder();
    std::set<std::string> seen;
    auto add = [&](const std::string& as, const std::string& path, std::string leftOut) {
        // Duplicates are found by absolute path; the first naming keeps its place and its given
        // form.
        if (seen.insert(path).second) named.push_back({as, path, std::move(leftOut)});
    };
    for (const std::string& name : given) {
        const std::string path = AbsolutePath(name, here);
        std::string reason = LeftOutReason(path, r.recursive);
        // Everything but a readable folder under --recursive is added as it stands, with its
        // left-out reason.
        if (!reason.empty() || !r.recursive || !IsFolder(path)) {
            add(name, path, std::move(reason));
            continue;
        }
        try {
            // Walked files are added with their own path as the given form.
            for (const std::string& file : FilesUnder(path, r.mask)) add(file, file, "");
        } catch (const TavrikError& e) {
            error = e.what();
            return false;
        }
    }
    return true;
}

RunReport WithLeftOutFiles(RunReport queued, const std::vector<NamedFile>& named) {
    RunReport report{std::move(queued.operation), std::move(queued.started), {}};
    size_t next = 0;
    for (const NamedFile& f : named) {
        if (f.leftOut.empty()) {
            // Example: named a, b (missing), c with queued outcomes a', c' give a', b skipped, c'.
            // When there are fewer queued outcomes than queued names, the remaining names get no
            // entry.
            if (next < queued.files.size()) report.files.push_back(std::move(queued.files[next++]));
            continue;
        }
        FileOutcome outcome;
        outcome.path = f.path;
        outcome.status = FileStatus::Skipped;
        outcome.reason = f.leftOut;
        report.files.push_back(std::move(outcome));
    }
    return report;
}

}  // namespace tavrik
