/*
 * Reduces paths to absolute lists of folder and file names with "." and ".." resolved, which every
 * function here builds on. NormalisedPath joins such a list back, RelativeReference compares two
 * lists, and ResolveImagePath joins a reference onto the page's folder before normalising.
 */
#include "html/ReferencePaths.h"

#include <vector>

#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// The folder and file names of an absolute path after "." and ".." are resolved.
std::vector<std::string> Components(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // "<=" lets the text after the last "/" count as a name: "/a/b/.." gives a, b, then ".." drops
    // b, giving "/a".
    while (pos <= absolute.size()) {
        std::size_t slash = absolute.find('/', pos);
        if (slash == std::string::npos) slash = absolute.size();
        const std::string_view part(absolute.data() + pos, slash - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        pos = slash + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    // An empty list is the root folder.
    return out.empty() ? "/" : out;
}

}  // namespace

std::string NormalisedPath(const std::string& path) {
    return Join(Components(path));
}

std::string RelativeReference(const std::string& pagePath, const std::string& targetPath) {
    std::vector<std::string> page = Components(pagePath);
    std::vector<std::string> target = Components(targetPath);
    if (!page.empty()) page.pop_back();  // the page's own name: only its folders count
    // A target that normalises to the root has no file name, so there is no reference to give.
    if (target.empty()) return {};
    const std::string name = target.back();
    target.pop_back();
    std::size_t common = 0;
    // Page "/s/x/p.html" and target "/s/img/a.png" share one folder, so the result is
    // "../img/a.png".
    while (common < page.size() && common < target.size() && page[common] == target[common]) {
        ++common;
    }
    std::string out;
    for (std::size_t i = common; i < page.size(); ++i) out += "../";
    for (std::size_t i = common; i < target.size(); ++i) {
        out += target[i];
        out += '/';
    }
    out += name;
    return out;
}

std::string ResolveImagePath(const std::string& pagePath, std::string_view reference) {
    std::string ref(reference);
    // Backslashes become "/" so Components splits on them too.
    for (char& c : ref) {
        if (c == '\\') c = '/';
    }
    std::string folder = FolderOf(AbsolutePath(pagePath));
    return NormalisedPath(folder + "/" + ref);
}

bool IsAbsoluteReference(std::string_view reference) {
    if (!reference.empty() && (reference.front() == '/' || reference.front() == '\\')) return true;
    return reference.find("//") != std::string_view::npos ||
           reference.find(':') != std::string_view::npos;
}

}  // namespace tavrik
