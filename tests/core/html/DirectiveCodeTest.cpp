/*
 * Tests the directive-code operations that insert, remove and replace marked blocks of code in an
 * HTML page, and the marker parser that reads those blocks back. Helpers build the parameter block
 * an add request carries, and list the keys of the start markers in text order. With them a test
 * can add several blocks to one page and then check the layout. Placement tests check where the
 * first block lands for each position code, and order tests chain adds to check how priorities
 * arrange neighbours. Later tests cover bad values, the parser's fields, removal by key and code
 * replacement.
 */
#include "html/DirectiveCode.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "html/DirParser.h"

namespace tavrik {
namespace {

// The page has CRLF line ends, a body tag with an attribute, a nav region holding text and an
// empty foot region, so every position code has an anchor to find.
const std::string kPage =
    "<html>\r\n<head>\r\n<title>t</title>\r\n</head>\r\n<body bgcolor=\"#ffffff\">\r\n"
    "<!-- JS-TAVRIK-REGION-START:nav -->\r\n<p>menu</p>\r\n<!-- JS-TAVRIK-REGION-END:nav -->\r\n"
    "<!-- JS-TAVRIK-REGION-START:foot -->\r\n<!-- JS-TAVRIK-REGION-END:foot -->\r\n"
    "<p>Hi</p>\r\n</body>\r\n</html>\r\n";

// Builds the parameter block of an add request; CODE is packed with PackLines so that multi-line
// code fits in one value.
std::string AddBlock(const std::string& key, const std::string& position, int priority,
                     const std::string& code = "x", const std::string& region = "") {
    std::string block;
    AppendParam(block, "KEY", key);
    AppendParam(block, "REGION", region);
    AppendParam(block, "PRIORITY", std::to_string(priority));
    AppendParam(block, "CODE", PackLines(code));
    AppendParam(block, "POSITION", position);
    return block;
}

// The key is used as the code too, so the text between a block's markers is its key; the placement
// test relies on this when it rebuilds the expected block.
std::string Add(const std::string& text, const std::string& key, const std::string& position,
                int priority, const std::string& region = "") {
    return AddDirectiveCallback(text, AddBlock(key, position, priority, key, region));
}

// The keys of the start markers in text order.
std::string KeysInOrder(const std::string& text) {
    // Only start markers carry this prefix, so each block is counted once; the key runs from after
    // the prefix up to the next space.
    const std::string prefix = "<!-- JS-TAVRIK-DIRECTIVE-START: ";
    std::string keys;
    for (std::size_t at = text.find(prefix); at != std::string::npos;
         at = text.find(prefix, at + 1)) {
        const std::size_t start = at + prefix.size();
        if (!keys.empty()) keys += ',';
        keys += text.substr(start, text.find(' ', start) - start);
    }
    return keys;
}

TEST(DirectiveMarkerTest, PlainAndRegionForms) {
    // Priority and position code follow the key, and the region is written only in the region
    // form: it is dropped for tb even when one is given, and kept for tr.
    EXPECT_EQ(DirectiveMarker(false, "k", "", "5", "bb"),
              "<!-- JS-TAVRIK-DIRECTIVE-START: k 5 bb -->");
    EXPECT_EQ(DirectiveMarker(true, "k", "ignored", "-3", "tb"),
              "<!-- JS-TAVRIK-DIRECTIVE-END: k -3 tb -->");
    EXPECT_EQ(DirectiveMarker(false, "k", "nav", "0", "tr"),
              "<!-- JS-TAVRIK-DIRECTIVE-START: k nav 0 tr -->");
    EXPECT_EQ(RegionMarker(true, "nav"), "<!-- JS-TAVRIK-REGION-END:nav -->");
}

// The code's trailing line breaks are dropped, and the block goes right before </body> with no
// line break added on either side.
TEST(AddDirectiveTest, BottomOfBodyGoesRightBeforeTheClosingTag) {
    const std::string out = AddDirectiveCallback(kPage, AddBlock("k", "bb", 0, "a\r\nb\r\n\r\n"));
    const std::string block =
        "<!-- JS-TAVRIK-DIRECTIVE-START: k 0 bb -->a\r\nb<!-- JS-TAVRIK-DIRECTIVE-END: k 0 bb -->";
    std::string expected = kPage;
    expected.insert(expected.find("</body>"), block);
    EXPECT_EQ(out, expected);
}

// One placement per position code; before and after hold the text that must touch the block on
// each side.
struct PlacementCase {
    const char* name;
    const char* position;
    const char* region;
    const char* before;  // the text the block must directly follow ("" for the page start)
    const char* after;   // the text that must directly follow the block ("" for the page end)
};

class AddPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AddPlacementTest, FirstBlockSitsAgainstTheAnchor) {
    const auto& c = GetParam();
    const std::string out = Add(kPage, "k", c.position, 0, c.region);
    const std::string start = DirectiveMarker(false, "k", c.region, "0", c.position);
    const std::string end = DirectiveMarker(true, "k", c.region, "0", c.position);
    const std::string block = start + "k" + end;
    const std::size_t at = out.find(block);
    ASSERT_NE(at, std::string::npos) << out;
    // The page grows by exactly the block, so nothing else, such as a line break, was added around
    // it.
    EXPECT_EQ(out.size(), kPage.size() + block.size());
    const std::string before = c.before;
    const std::string after = c.after;
    EXPECT_EQ(out.substr(at - before.size(), before.size()), before) << out;
    EXPECT_EQ(out.substr(at + block.size(), after.size()), after) << out;
    // An empty before means the page start, so the block must sit at offset 0; an empty after
    // means the block must end the page.
    if (before.empty()) EXPECT_EQ(at, 0u);
    if (after.empty()) EXPECT_EQ(at + block.size(), out.size());
}

// tb goes after the whole body tag even when it has attributes. th and tr go right after their
// opening tag or region start marker, and bh and br right before the closing tag or region end
// marker. tp goes at offset 0 and bp after the final line break.
INSTANTIATE_TEST_SUITE_P(
    Positions, AddPlacementTest,
    ::testing::Values(PlacementCase{"TopOfBodyAfterATagWithAttributes", "tb", "",
                                    "<body bgcolor=\"#ffffff\">",
                                    "\r\n<!-- JS-TAVRIK-REGION-START:nav"},
                      PlacementCase{"BottomOfBody", "bb", "", "<p>Hi</p>\r\n", "</body>"},
                      PlacementCase{"TopOfHead", "th", "", "<head>", "\r\n<title>"},
                      PlacementCase{"BottomOfHead", "bh", "", "</title>\r\n", "</head>"},
                      PlacementCase{"TopOfPage", "tp", "", "", "<html>"},
                      PlacementCase{"BottomOfPage", "bp", "", "</html>\r\n", ""},
                      PlacementCase{"TopOfRegion", "tr", "nav",
                                    "<!-- JS-TAVRIK-REGION-START:nav -->", "\r\n<p>menu</p>"},
                      PlacementCase{"BottomOfRegion", "br", "foot",
                                    "<!-- JS-TAVRIK-REGION-START:foot -->\r\n",
                                    "<!-- JS-TAVRIK-REGION-END:foot -->"}),
    [](const auto& info) { return std::string(info.param.name); });

// A position code given as BB is accepted and written as bb in the marker.
TEST(AddDirectiveTest, PositionCodeIsWrittenInLowerCase) {
    EXPECT_NE(Add(kPage, "k", "BB", 0).find("START: k 0 bb -->"), std::string::npos);
}

struct OrderCase {
    const char* name;
    const char* position;
    const char* region;
    std::vector<std::pair<const char*, int>> adds;  // key and priority, in the order added
    const char* keys;                               // the keys in text order afterwards
};

class AddOrderTest : public ::testing::TestWithParam<OrderCase> {};

// All adds of a case use one position and region, in the listed order; only the resulting key
// order is checked.
TEST_P(AddOrderTest, BlocksAreOrderedByPriorityFromTheAnchor) {
    const auto& c = GetParam();
    std::string page = kPage;
    for (const auto& [key, priority] : c.adds)
        page = Add(page, key, c.position, priority, c.region);
    EXPECT_EQ(KeysInOrder(page), c.keys) << page;
}

// Together the cases show the rule: walking away from the anchor, a new block passes neighbours of
// strictly lower priority and stops at the first of equal or higher priority. For tb, a and b both
// at 3 give b,a, as b stops at a; c at 2 after two blocks at 1 passes both, giving b,a,c.
INSTANTIATE_TEST_SUITE_P(
    Priorities, AddOrderTest,
    ::testing::Values(
        // Bottom positions grow upwards from the anchor, top positions downwards.
        OrderCase{"BottomHigherGoesAbove", "bb", "", {{"p0", 0}, {"p5", 5}, {"p2", 2}}, "p5,p2,p0"},
        OrderCase{"TopHigherGoesBelow", "tb", "", {{"p0", 0}, {"p5", 5}, {"p2", 2}}, "p0,p2,p5"},
        OrderCase{"TopEqualGoesNearerTheAnchor", "tb", "", {{"a", 3}, {"b", 3}}, "b,a"},
        OrderCase{"BottomEqualGoesNearerTheAnchor", "bb", "", {{"a", 3}, {"b", 3}}, "a,b"},
        OrderCase{"TopAfterAllEqualNeighbours", "tb", "", {{"a", 1}, {"b", 1}, {"c", 2}}, "b,a,c"},
        OrderCase{
            "BottomAboveAllEqualNeighbours", "bb", "", {{"a", 1}, {"b", 1}, {"c", 2}}, "c,a,b"},
        OrderCase{"NegativePriorities", "th", "", {{"m", -5}, {"z", 0}, {"n", -10}}, "n,m,z"},
        // Priority 1 is not taken for 11: the neighbour is found by its fields.
        OrderCase{"OneIsNotEleven", "bb", "", {{"p11", 11}, {"p1", 1}, {"p5", 5}}, "p11,p5,p1"},
        OrderCase{"RegionBlocks", "tr", "nav", {{"r0", 0}, {"r4", 4}, {"r2", 2}}, "r0,r2,r4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Neighbours are only blocks with the same position code and, for region positions, the same
// region.
TEST(AddDirectiveTest, BlocksOfOtherPositionsAndRegionsAreNotNeighbours) {
    std::string page = Add(kPage, "t1", "tb", 1);
    page = Add(page, "n3", "tr", 3, "nav");
    // Only the foot region counts for a foot block: it goes right after the foot start marker.
    page = Add(page, "f5", "tr", 5, "foot");
    EXPECT_NE(page.find("<!-- JS-TAVRIK-REGION-START:foot --><!-- JS-TAVRIK-DIRECTIVE-START: f5"),
              std::string::npos)
        << page;
    // Only tb blocks count for tb: priority 0 still goes first under the body tag.
    page = Add(page, "t0", "tb", 0);
    // t0 and t1 sit under the body tag, then n3 inside the nav region, then f5 inside the foot
    // region.
    EXPECT_EQ(KeysInOrder(page), "t0,t1,n3,f5");
}

// A priority typed as 007 in an existing marker counts as 7: priority 9 passes it and lands after,
// priority 6 stops before it.
TEST(AddDirectiveTest, HandTypedPriorityWithLeadingZerosIsANeighbour) {
    const std::string page =
        "<body><!-- JS-TAVRIK-DIRECTIVE-START: a 007 tb -->A<!-- JS-TAVRIK-DIRECTIVE-END: a 007 "
        "tb -->\r\n</body>";
    EXPECT_EQ(KeysInOrder(Add(page, "b", "tb", 9)), "a,b");
    EXPECT_EQ(KeysInOrder(Add(page, "c", "tb", 6)), "c,a");
}

// When the anchor tag or region marker is absent, the add returns the page unchanged and does not
// throw.
TEST(AddDirectiveTest, PageWithoutTheAnchorIsLeftUnchanged) {
    const std::string bare = "<p>no structure</p>\r\n";
    for (const char* position : {"tb", "bb", "th", "bh"}) {
        EXPECT_EQ(Add(bare, "k", position, 0), bare) << position;
    }
    EXPECT_EQ(Add(kPage, "k", "tr", 0, "missing"), kPage);
    EXPECT_EQ(Add(kPage, "k", "br", 0, "missing"), kPage);
    // "<bodyx>" is not a body tag.
    EXPECT_EQ(Add("<bodyx>a", "k", "tb", 0), "<bodyx>a");
}

// The add fails on an unknown position code, on a priority that is not an integer, and on a
// neighbour marker already in the page whose priority cannot be read.
TEST(AddDirectiveTest, BadValuesFailTheFile) {
    EXPECT_THROW(AddDirectiveCallback(kPage, AddBlock("k", "xx", 0)), TavrikError);
    std::string block = AddBlock("k", "tb", 0);
    // The length 10 covers exactly the text PRIORITY=0.
    block.replace(block.find("PRIORITY=0"), 10, "PRIORITY=high");
    try {
        AddDirectiveCallback(kPage, block);
        FAIL();
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "'high' is not a valid integer value");
    }
    const std::string damaged = "<body><!-- JS-TAVRIK-DIRECTIVE-START: k x tb --></body>";
    // The damaged marker has position tb, so it is read as a neighbour when the new tb block is
    // placed.
    EXPECT_THROW(Add(damaged, "n", "tb", 0), TavrikError);
}

struct MarkerCase {
    const char* name;
    const char* marker;
    bool isEnd;
    const char* region;
    const char* position;
    int priority;
};

class DirParserTest : public ::testing::TestWithParam<MarkerCase> {};

// The text before the marker checks that Next returns the marker's offset and MarkerLength its
// full length up to the closing -->; after the only marker, Next keeps returning npos.
TEST_P(DirParserTest, ReadsTheFields) {
    const auto& c = GetParam();
    TDirParser parser;
    parser.SetText(std::string("ab") + c.marker + "cd");
    EXPECT_EQ(parser.Next(), 2u);
    EXPECT_EQ(parser.MarkerLength(), std::string(c.marker).size());
    EXPECT_EQ(parser.Dir().IsEnd, c.isEnd);
    EXPECT_EQ(parser.Dir().Region, c.region);
    EXPECT_EQ(parser.Dir().PositionCode, c.position);
    EXPECT_EQ(parser.Dir().Priority, c.priority);
    EXPECT_EQ(parser.Next(), std::string::npos);
    EXPECT_EQ(parser.Next(), std::string::npos);
}

// The prefix is matched regardless of case, and a region is read when four fields follow it. A
// minus sign and leading zeros are parsed as part of the integer.
INSTANTIATE_TEST_SUITE_P(
    Markers, DirParserTest,
    ::testing::Values(
        MarkerCase{"Start", "<!-- JS-TAVRIK-DIRECTIVE-START: key 12 bb -->", false, "", "bb", 12},
        MarkerCase{"End", "<!-- JS-TAVRIK-DIRECTIVE-END: key -4 tb -->", true, "", "tb", -4},
        MarkerCase{"RegionForm", "<!-- JS-TAVRIK-DIRECTIVE-START: key nav 3 tr -->", false, "nav",
                   "tr", 3},
        MarkerCase{"LowerCasePrefix", "<!-- js-tavrik-directive-end: k foot 0 br -->", true, "foot",
                   "br", 0},
        MarkerCase{"LeadingZeros", "<!-- JS-TAVRIK-DIRECTIVE-START: k 007 th -->", false, "", "th",
                   7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirParserTest, WalksEveryMarkerAndStopsAtAnUnclosedOne) {
    TDirParser parser;
    // The added block gives one start and one end marker; the trailing start marker has no closing
    // --> and is not reported.
    parser.SetText(Add(kPage, "k", "bb", 2) + "<!-- JS-TAVRIK-DIRECTIVE-START: open 1 bb");
    int found = 0;
    while (parser.Next() != std::string::npos) ++found;
    EXPECT_EQ(found, 2);
}

// The layout is adbanner in the head, ad under the body tag, then ad before </body>. The key must
// match whole, so adbanner survives, but its case does not matter (AD). Each call removes only the
// first match in text order, and the second removal leaves the page byte for byte as if only
// adbanner had been added.
TEST(RemoveDirectiveTest, RemovesTheFirstBlockOfTheKeyOnly) {
    std::string page = Add(kPage, "ad", "bb", 0);
    page = Add(page, "ad", "tb", 0);
    page = Add(page, "adbanner", "th", 0);
    const std::string once = RemoveDirectiveCallback(page, "KEY=ad\r\n");
    EXPECT_EQ(KeysInOrder(once), "adbanner,ad");
    const std::string twice = RemoveDirectiveCallback(once, "KEY=AD\r\n");
    EXPECT_EQ(twice, Add(kPage, "adbanner", "th", 0));
    EXPECT_EQ(RemoveDirectiveCallback(twice, "KEY=ad\r\n"), twice);
}

// A block is removed only when a complete start marker for the key is followed by a complete end
// marker; otherwise the page comes back unchanged.
TEST(RemoveDirectiveTest, IncompleteBlocksStay) {
    const std::string onlyStart = "a<!-- JS-TAVRIK-DIRECTIVE-START: k 0 bb -->b";
    EXPECT_EQ(RemoveDirectiveCallback(onlyStart, "KEY=k\r\n"), onlyStart);
    // An end marker before the start marker does not close it.
    const std::string reversed =
        "<!-- JS-TAVRIK-DIRECTIVE-END: k 0 bb -->x<!-- JS-TAVRIK-DIRECTIVE-START: k 0 bb -->";
    EXPECT_EQ(RemoveDirectiveCallback(reversed, "KEY=k\r\n"), reversed);
    const std::string unclosedEnd =
        "<!-- JS-TAVRIK-DIRECTIVE-START: k 0 bb -->x<!-- JS-TAVRIK-DIRECTIVE-END: k 0 bb";
    EXPECT_EQ(RemoveDirectiveCallback(unclosedEnd, "KEY=k\r\n"), unclosedEnd);
}

// Only the nav block's code changes: the key match is exact, so navbar keeps its code, and the new
// code loses its trailing line breaks. The size check shows that the three characters of the old
// code were the only text removed. A page without the key comes back unchanged.
TEST(ReplaceDirectiveTest, SwapsOnlyTheCodeBetweenTheMarkers) {
    const std::string page = Add(Add(kPage, "nav", "bb", 0), "navbar", "tb", 0);
    std::string block = "KEY=nav\r\n";
    AppendParam(block, "CODE", PackLines("<b>new</b>\r\nline\r\n\r\n"));
    const std::string out = ReplaceDirectiveCallback(page, block);
    EXPECT_NE(out.find("<!-- JS-TAVRIK-DIRECTIVE-START: nav 0 bb --><b>new</b>\r\nline"
                       "<!-- JS-TAVRIK-DIRECTIVE-END: nav 0 bb --></body>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("START: navbar 0 tb -->navbar<!--"), std::string::npos) << out;
    EXPECT_EQ(out.size(), page.size() - 3 + std::string("<b>new</b>\r\nline").size());
    EXPECT_EQ(ReplaceDirectiveCallback(kPage, block), kPage);
}

}  // namespace
}  // namespace tavrik
