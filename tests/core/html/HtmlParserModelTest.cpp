// Compares the scanner with a plain model that edits one string in place, position by position,
// on many generated documents with random edits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "html/HtmlParser.h"

namespace tavrik {
namespace {

// The scanner as the simplest possible in-place editor of one string (0-based positions).
class ModelScanner {
public:
    // An edit that fires OnChange writes the tag's new text back into the string at once.
    explicit ModelScanner(std::string text) : text_(std::move(text)) {
        tag_.OnChange = [this] { WriteBack(); };
    }
    // When the last tag was unchanged, the search starts one past its '<', so a '<' inside it can
    // start the next tag. When it was changed, the search starts past its whole rewritten text, so
    // written text is not scanned again. With no '<' followed by a '>', the scanner parks on the
    // last character and reports no tag.
    bool NextTag() {
        if (text_.empty()) return false;
        long pos = position_;
        if (hasTag_) pos += changed_ ? static_cast<long>(tagLen_) : 1;
        changed_ = false;
        if (pos < 0) pos = 0;
        // Removals can shrink the text below the old position; clamping keeps the search inside
        // it.
        if (pos >= static_cast<long>(text_.size())) pos = static_cast<long>(text_.size()) - 1;
        const std::size_t lt = text_.find('<', static_cast<std::size_t>(pos));
        const std::size_t gt = lt == std::string::npos ? lt : text_.find('>', lt);
        if (gt == std::string::npos) {
            position_ = static_cast<long>(text_.size()) - 1;
            hasTag_ = false;
            Parse({});
            return false;
        }
        position_ = static_cast<long>(lt);
        tagPos_ = lt;
        tagLen_ = gt - lt + 1;
        hasTag_ = true;
        Parse(std::string_view(text_).substr(lt + 1, tagLen_ - 2));
        return true;
    }
    TTag* Current() { return hasTag_ ? &tag_ : nullptr; }
    // The position stays where the tag began, so the next search resumes at the text that followed
    // it.
    void RemoveTag() {
        if (!hasTag_) return;
        text_.erase(tagPos_, tagLen_);
        hasTag_ = false;
        changed_ = false;
        Parse({});
    }
    const std::string& Text() const { return text_; }

private:
    void Parse(std::string_view inner) {
        // OnChange is detached while the tag loads, so loading cannot write back into the string.
        auto saved = std::move(tag_.OnChange);
        tag_.OnChange = nullptr;
        tag_.Parse(inner);
        tag_.OnChange = std::move(saved);
    }
    void WriteBack() {
        if (!hasTag_) return;
        const std::string inner = tag_.TagText();
        // Only the text between the brackets is swapped; the new length lets NextTag step over the
        // whole rewritten tag.
        text_.erase(tagPos_ + 1, tagLen_ - 2);
        text_.insert(tagPos_ + 1, inner);
        tagLen_ = inner.size() + 2;
        changed_ = true;
    }
    std::string text_;
    TTag tag_;
    long position_ = 0;
    std::size_t tagPos_ = 0, tagLen_ = 0;
    bool hasTag_ = false;
    bool changed_ = false;
};

std::string RandomDocument(std::mt19937& rng) {
    // Brackets, quotes, equals signs and line breaks are repeated so that unfinished and odd tags
    // are common; lengths run from 0 to 59.
    static const std::string alphabet = "<<>>ab  ==\"'\r\nx";
    std::string doc(rng() % 60, ' ');
    for (char& c : doc) c = alphabet[rng() % alphabet.size()];
    return doc;
}

// Applies the same random edit to either scanner's current tag.
template <typename RemoveTag>
void RandomEdit(unsigned choice, TTag& tag, RemoveTag&& removeTag) {
    // Cases 0 and 5 write values into the tag; case 0's value contains a whole tag, which a rescan
    // of written text would find.
    switch (choice % 7) {
        case 0:
            tag.Params.SetValue("a", "\"v<w>\"");
            break;
        case 1:
            tag.Params.SetValue("b", "");
            break;
        case 2:
            tag.Params.Add("n=1");
            break;
        case 3:
            if (tag.Params.Count() > 0) tag.Params.Delete(0);
            break;
        case 4:
            removeTag();
            break;
        case 5:
            tag.SetParam("a", "longer value", true);
            break;
        default:
            break;  // most tags are left alone
    }
}

TEST(THtmlParserModel, AgreesWithInPlaceEditingOnGeneratedDocuments) {
    // A fixed seed makes every run test the same documents.
    std::mt19937 rng(20261212);
    for (int doc = 0; doc < 3000; ++doc) {
        const std::string text = RandomDocument(rng);
        const unsigned seed = rng();
        // Both generators share one seed, so the parser and the model get the same edit at each
        // step.
        std::mt19937 editsA(seed), editsB(seed);

        THtmlParser parser;
        parser.SetText(text);
        ModelScanner model(text);
        std::vector<std::string> seenParser, seenModel;
        // Edits write "<w>" into tags; the walk must still end, as rewritten text is not
        // scanned again.
        for (int steps = 0;; ++steps) {
            // A limit of 200 steps turns a walk that never ends into a failure instead of a hang.
            ASSERT_LT(steps, 200) << "the walk does not end: [" << text << "]";
            const bool a = parser.NextTag();
            const bool b = model.NextTag();
            ASSERT_EQ(a, b) << "document " << doc << ": [" << text << "]";
            if (!a) break;
            seenParser.push_back(parser.CurrentTag()->TagText());
            seenModel.push_back(model.Current()->TagText());
            RandomEdit(editsA(), *parser.CurrentTag(), [&] { parser.RemoveTag(); });
            RandomEdit(editsB(), *model.Current(), [&] { model.RemoveTag(); });
            // The texts must agree after every step, not only at the end.
            ASSERT_EQ(parser.Text(), model.Text()) << "document " << doc << ": [" << text << "]";
        }
        // The tags seen, in order, must agree as well.
        EXPECT_EQ(seenParser, seenModel) << "document " << doc;
        EXPECT_EQ(parser.TakeText(), model.Text()) << "document " << doc;
    }
}

}  // namespace
}  // namespace tavrik
