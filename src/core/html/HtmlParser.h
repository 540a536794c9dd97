#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

class TTag;

// The raw attribute texts of one tag, in written order; every change notifies the owning tag.
// An entry's name is the text before its first "=" (an entry without "=" has no name and is never
// found by name); its value is the raw text after that "=", quotes included. Names are compared
// with the upper-case table.
class TParams {
public:
    explicit TParams(TTag* owner) : fTag(owner) {}

    // Number of entries.
    std::size_t Count() const { return entries_.size(); }
    // Entry text by index.
    const std::string& Strings(std::size_t index) const { return entries_[index]; }
    // Replaces the entry at `index`.
    void SetStrings(std::size_t index, std::string text);
    // The name of the entry at `index`; empty when it has no "=".
    std::string Names(std::size_t index) const;
    // Index of the first entry with that name, or npos.
    std::size_t IndexOfName(std::string_view name) const;
    // Raw value of the first entry with that name; empty when there is none.
    std::string Values(std::string_view name) const;
    // Sets the first entry with that name to name "=" value (the name as passed), appending one
    // when there is none; an empty value deletes the first such entry instead.
    void SetValue(std::string_view name, std::string_view value);
    // Appends an entry.
    void Add(std::string text);
    // Deletes the entry at `index`.
    void Delete(std::size_t index);
    // Deletes every entry.
    void Clear();
    // Deletes every entry for which `pred` holds, with one notification when any went.
    template <typename Pred>
    void DeleteIf(Pred&& pred) {
        const std::size_t before = entries_.size();
        std::erase_if(entries_, pred);
        if (entries_.size() != before) Changed();
    }

    // Appends without notifying; used while a tag is being parsed.
    void AddQuietly(std::string text) { entries_.push_back(std::move(text)); }
    // Clears without notifying; used while a tag is being parsed.
    void ClearQuietly() { entries_.clear(); }
    // All entries.
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    // Calls the owning tag's change notification, when one is connected.
    void Changed();

    TTag* fTag;
    std::vector<std::string> entries_;
};

// One tag as the scanner sees it: its name as written and its attribute list.
class TTag {
public:
    TTag() : Params(this) {}
    TTag(const TTag&) = delete;
    TTag& operator=(const TTag&) = delete;

    // Fills Name and Params from the text between the brackets, without notifying.
    void Parse(std::string_view inner);
    // Name upper-cased (a-z only).
    std::string UpperName() const;
    // The inner text rebuilt: Name, then a single space before each entry.
    std::string TagText() const;
    // Raw value of the first entry with that name; empty when there is none.
    std::string GetParam(std::string_view name) const { return Params.Values(name); }
    // The first entry with that name becomes its own written name, "=" and the value (in double
    // quotes when `quoted`); nothing happens when there is no such entry.
    void SetParam(std::string_view name, std::string_view value, bool quoted);
    // True when an entry has that name.
    bool HasParam(std::string_view name) const {
        return Params.IndexOfName(name) != std::string::npos;
    }
    // Deletes every entry with that name.
    void DeleteParam(std::string_view name);
    // Every entry with the old name becomes the new name, "=" and its raw value.
    void RenameParam(std::string_view oldName, std::string_view newName);

    std::string Name;                // the tag name exactly as written
    TParams Params;                  // the attribute list
    std::function<void()> OnChange;  // called after every change of Params, when set
};

// Walks a document tag by tag; attribute changes and tag removals edit the document at once.
// A tag is whatever lies between a "<" and the next ">". The search for the next tag starts just
// after the current tag's "<" (after its ">" once the tag was rewritten), so it works forward
// only: the text before the current tag is never touched again, which lets the scanner build its
// result in one pass.
class THtmlParser {
public:
    THtmlParser();
    THtmlParser(const THtmlParser&) = delete;
    THtmlParser& operator=(const THtmlParser&) = delete;

    // Starts a new scan of `text`, before its first tag.
    void SetText(std::string text);
    // Moves to the next tag; false when there is none (the scan is then over).
    bool NextTag();
    // The current tag, or nullptr when there is none.
    TTag* CurrentTag() { return hasTag_ ? &tag_ : nullptr; }
    // Deletes the current tag, brackets included; the next NextTag finds the tag after it.
    void RemoveTag();
    // The document with every edit made so far.
    std::string Text() const;
    // The document with every edit made so far, moved out; the scanner is empty afterwards.
    std::string TakeText();

private:
    // Marks the current tag for rewriting from the tag object (connected to the tag's OnChange).
    void WriteBack();
    // Puts the rebuilt current tag into the document, when it was changed.
    void Materialise();
    // Parses the tag object from `inner` with its notification disconnected.
    void ParseTag(std::string_view inner);
    // Ends the scan: no current tag, nothing more to find.
    void Finish();

    // The document is head_ + pending_ + source_[sourcePos_..]. head_ is final; the current tag,
    // when there is one, is the first tagLength_ bytes of pending_.
    std::string head_;
    std::string pending_;
    std::string source_;
    std::size_t sourcePos_ = 0;
    std::size_t tagLength_ = 0;
    bool hasTag_ = false;
    bool changed_ = false;  // the current tag was rewritten since it was found
    bool dirty_ = false;    // ... and its rebuilt text is not in pending_ yet
    std::size_t work_ = 0;  // bytes parsed and moved so far, against the budget below
    std::size_t workBudget_ = 0;
    bool finished_ = false;
    TTag tag_;
};

}  // namespace tavrik
