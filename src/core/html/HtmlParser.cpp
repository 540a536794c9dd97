#include "html/HtmlParser.h"

#include <cstring>

#include "base/Errors.h"
#include "html/StringRoutines.h"

namespace tavrik {

namespace {

// The name part of an entry: the text before its first "="; empty (and unfindable) without one.
bool EntryHasName(std::string_view entry, std::string_view name) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) return false;
    return EqualsNoCase(entry.substr(0, eq), name);
}

// Strips leading and trailing bytes with codes up to 32.
std::string_view TrimControl(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

}  // namespace

// ---- TParams ----

void TParams::Changed() {
    if (fTag != nullptr && fTag->OnChange) fTag->OnChange();
}

void TParams::SetStrings(std::size_t index, std::string text) {
    entries_[index] = std::move(text);
    Changed();
}

std::string TParams::Names(std::size_t index) const {
    const std::string& e = entries_[index];
    const std::size_t eq = e.find('=');
    return eq == std::string::npos ? std::string() : e.substr(0, eq);
}

std::size_t TParams::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (EntryHasName(entries_[i], name)) return i;
    }
    return std::string::npos;
}

std::string TParams::Values(std::string_view name) const {
    const std::size_t i = IndexOfName(name);
    if (i == std::string::npos) return {};
    const std::string& e = entries_[i];
    return e.substr(e.find('=') + 1);
}

void TParams::SetValue(std::string_view name, std::string_view value) {
    const std::size_t i = IndexOfName(name);
    if (value.empty()) {
        if (i != std::string::npos) Delete(i);
        return;
    }
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append(1, '=').append(value);
    if (i == std::string::npos) {
        Add(std::move(entry));
    } else {
        SetStrings(i, std::move(entry));
    }
}

void TParams::Add(std::string text) {
    entries_.push_back(std::move(text));
    Changed();
}

void TParams::Delete(std::size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

void TParams::Clear() {
    entries_.clear();
    Changed();
}

// ---- TTag ----

void TTag::Parse(std::string_view inner) {
    Params.ClearQuietly();
    const std::size_t space = inner.find(' ');
    if (space == std::string_view::npos) {
        Name.assign(inner);
        return;
    }
    Name.assign(inner.substr(0, space));
    bool inDouble = false;
    bool inSingle = false;
    std::size_t start = space + 1;
    auto endEntry = [&](std::size_t last) {
        const std::string_view entry = TrimControl(inner.substr(start, last + 1 - start));
        if (!entry.empty()) Params.AddQuietly(std::string(entry));
        start = last + 1;
    };
    for (std::size_t i = space + 1; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '"' || c == '\'') {
            if (c == '"' && !inSingle) inDouble = !inDouble;
            if (c == '\'' && !inDouble) inSingle = !inSingle;
            // A closing quote belongs to its entry and ends it, so quoted values written
            // back to back still make separate entries.
            if (!inDouble && !inSingle) endEntry(i);
        } else if (c == ' ' && !inDouble && !inSingle) {
            endEntry(i);
        }
    }
    if (start < inner.size()) endEntry(inner.size() - 1);
}

std::string TTag::UpperName() const {
    return UpperCaseText(Name);
}

std::string TTag::TagText() const {
    std::size_t size = Name.size();
    for (const auto& e : Params.Entries()) size += 1 + e.size();
    std::string out;
    out.reserve(size);
    out += Name;
    for (const auto& e : Params.Entries()) {
        out += ' ';
        out += e;
    }
    return out;
}

void TTag::SetParam(std::string_view name, std::string_view value, bool quoted) {
    const std::size_t i = Params.IndexOfName(name);
    if (i == std::string::npos) return;
    std::string entry = Params.Names(i);
    entry += '=';
    if (quoted) entry += '"';
    entry.append(value);
    if (quoted) entry += '"';
    Params.SetStrings(i, std::move(entry));
}

void TTag::DeleteParam(std::string_view name) {
    Params.DeleteIf([&](const std::string& entry) { return EntryHasName(entry, name); });
}

void TTag::RenameParam(std::string_view oldName, std::string_view newName) {
    for (std::size_t i = 0; i < Params.Count(); ++i) {
        const std::string& e = Params.Strings(i);
        if (!EntryHasName(e, oldName)) continue;
        std::string renamed(newName);
        renamed.append(e, e.find('='), std::string::npos);
        Params.SetStrings(i, std::move(renamed));
    }
}

// ---- THtmlParser ----

THtmlParser::THtmlParser() {
    tag_.OnChange = [this] { WriteBack(); };
}

void THtmlParser::SetText(std::string text) {
    head_.clear();
    pending_.clear();
    source_ = std::move(text);
    // Room for the document plus a good share of growth, so edits seldom move the result.
    head_.reserve(source_.size() + source_.size() / 2 + 64);
    sourcePos_ = 0;
    tagLength_ = 0;
    hasTag_ = false;
    changed_ = false;
    dirty_ = false;
    finished_ = false;
    work_ = 0;
    workBudget_ = 16 * source_.size() + (std::size_t{1} << 22);
    ParseTag({});
}

void THtmlParser::ParseTag(std::string_view inner) {
    // The list is refilled quietly: parsing is not a change to write back.
    auto saved = std::move(tag_.OnChange);
    tag_.OnChange = nullptr;
    tag_.Parse(inner);
    tag_.OnChange = std::move(saved);
}

void THtmlParser::Finish() {
    hasTag_ = false;
    tagLength_ = 0;
    finished_ = true;
    ParseTag({});
}

bool THtmlParser::NextTag() {
    if (finished_) return false;
    if (head_.empty() && pending_.empty() && sourcePos_ >= source_.size()) {
        // An empty document has no tags; nothing changes.
        return false;
    }
    // With a current tag the search starts just after its "<" (possibly inside the tag);
    // without one it starts where the last removed tag began. A tag that was rewritten is
    // skipped whole: text written by an edit is never scanned again, so a value that itself
    // holds a matching tag cannot make a walk rewrite it over and over without end.
    Materialise();
    const std::size_t from = hasTag_ ? (changed_ ? tagLength_ : 1) : 0;
    changed_ = false;
    const std::size_t ltPending =
        from < pending_.size() ? pending_.find('<', from) : std::string::npos;
    if (ltPending != std::string::npos) {
        head_.append(pending_, 0, ltPending);
        pending_.erase(0, ltPending);
        const std::size_t gt = pending_.find('>', 1);
        if (gt != std::string::npos) {
            tagLength_ = gt + 1;
        } else {
            const std::size_t gtSource = source_.find('>', sourcePos_);
            if (gtSource == std::string::npos) {
                Finish();
                return false;
            }
            pending_.append(source_, sourcePos_, gtSource + 1 - sourcePos_);
            sourcePos_ = gtSource + 1;
            tagLength_ = pending_.size();
        }
    } else {
        head_ += pending_;
        pending_.clear();
        const std::size_t lt =
            sourcePos_ < source_.size() ? source_.find('<', sourcePos_) : std::string::npos;
        if (lt == std::string::npos) {
            Finish();
            return false;
        }
        const std::size_t gt = source_.find('>', lt + 1);
        if (gt == std::string::npos) {
            Finish();
            return false;
        }
        head_.append(source_, sourcePos_, lt - sourcePos_);
        pending_.assign(source_, lt, gt + 1 - lt);
        sourcePos_ = gt + 1;
        tagLength_ = pending_.size();
    }
    hasTag_ = true;
    // Tags may overlap ("<a <b>" holds two), so a text with many "<" before a far ">" would
    // be parsed over and over; such a text gets an error instead of a scan without end.
    work_ += tagLength_ + pending_.size();
    if (work_ > workBudget_) {
        Fail("The text cannot be scanned for tags: too many '<' come before their '>'.");
    }
    ParseTag(std::string_view(pending_).substr(1, tagLength_ - 2));
    return true;
}

void THtmlParser::WriteBack() {
    if (!hasTag_) return;
    // The rebuilt text goes into the document when it is next looked at, so a run of changes
    // to one tag costs one rebuild rather than one per change.
    changed_ = true;
    dirty_ = true;
}

void THtmlParser::Materialise() {
    if (!dirty_ || !hasTag_) return;
    const std::string inner = tag_.TagText();
    pending_.replace(1, tagLength_ - 2, inner);
    tagLength_ = inner.size() + 2;
    dirty_ = false;
}

void THtmlParser::RemoveTag() {
    if (!hasTag_) return;
    pending_.erase(0, tagLength_);
    hasTag_ = false;
    changed_ = false;
    dirty_ = false;
    tagLength_ = 0;
    ParseTag({});
}

std::string THtmlParser::Text() const {
    std::string out;
    out.reserve(head_.size() + pending_.size() + (source_.size() - sourcePos_));
    out += head_;
    if (dirty_ && hasTag_) {
        out += '<';
        out += tag_.TagText();
        out.append(pending_, tagLength_ - 1, std::string::npos);
    } else {
        out += pending_;
    }
    out.append(source_, sourcePos_, std::string::npos);
    return out;
}

std::string THtmlParser::TakeText() {
    Materialise();
    head_ += pending_;
    head_.append(source_, sourcePos_, std::string::npos);
    std::string out = std::move(head_);
    head_.clear();
    pending_.clear();
    source_.clear();
    sourcePos_ = 0;
    hasTag_ = false;
    dirty_ = false;
    tagLength_ = 0;
    finished_ = true;
    ParseTag({});
    return out;
}

}  // namespace tavrik
