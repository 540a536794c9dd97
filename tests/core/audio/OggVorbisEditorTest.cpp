/*
 * Tests OggVorbisEditor through in-memory read and write callbacks. Open has to succeed before
 * Comments returns a header to change and before Write emits the new file. A second Open, a Write
 * before Open or a second Write are refused. The rewrite cases check that samples, vendor texts,
 * later links, other logical streams and trailing bytes survive. The refusal cases pin each error
 * text, and a seeded loop of mangled files expects each to be either rewritten or refused with a
 * reason.
 */
#include "audio/OggVorbisEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <random>

#include "OggFixtures.h"
#include "TestFiles.h"

// Fixture options are written as designated initialisers naming only what a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrik {
namespace {

using test::Decode;
using test::EncodeTone;
using test::ListPages;
using test::PageInfo;
using test::ToneOptions;

// Input and output of the editor held in memory.
struct MemoryStreams {
    const std::string* input = nullptr;
    size_t position = 0;
    std::string output;
    // npos means writes never fail. With a limit of 1000 and 900 bytes already written, a 200-byte
    // write returns 0 and appends nothing.
    size_t failWritesAfter = std::string::npos;  // bytes accepted before writes fail
};

// Returns whole items, as fread does: with size 4 and 10 bytes left it copies 10 bytes but reports
// 2 items.
long ReadMemory(void* buffer, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemoryStreams*>(source);
    // A zero size or count reads nothing and keeps the division below from dividing by zero.
    if (size == 0 || count == 0) return 0;
    size_t n = std::min(size * count, m->input->size() - m->position);
    std::memcpy(buffer, m->input->data() + m->position, n);
    m->position += n;
    return static_cast<long>(n / size);
}

// Reports all count items on success, 0 once the fail limit would be passed, and -1 for a zero
// item size.
long WriteMemory(const void* buffer, size_t size, size_t count, void* sink) {
    auto* m = static_cast<MemoryStreams*>(sink);
    if (size == 0) return -1;
    if (m->failWritesAfter != std::string::npos &&
        m->output.size() + size * count > m->failWritesAfter) {
        return 0;
    }
    m->output.append(static_cast<const char*>(buffer), size * count);
    return static_cast<long>(count);
}

// Rewrites `bytes` with the given comments; returns the new file, or the error in `error`.
std::string Rewrite(const std::string& bytes, const std::vector<std::string>& comments,
                    std::string* error = nullptr, size_t failWritesAfter = std::string::npos) {
    MemoryStreams m;
    m.input = &bytes;
    m.failWritesAfter = failWritesAfter;
    // A fresh editor for each call; &m is passed as both the source and the sink.
    OggVorbisEditor editor;
    if (editor.Open(&m, ReadMemory, WriteMemory) != 0) {
        if (error) *error = editor.LastError();
        return {};
    }
    vorbis_comment* vc = editor.Comments();
    // vorbis_comment_clear zeroes the whole struct, vendor included, yet RewriteTest expects the
    // old vendor back. The vendor must therefore come from the editor on Write and not from this
    // struct.
    vorbis_comment_clear(vc);
    for (const auto& c : comments) vorbis_comment_add(vc, c.c_str());
    if (editor.Write(&m) != 0) {
        if (error) *error = editor.LastError();
        return {};
    }
    // An empty error is the success signal; MangledFilesNeverCrashOrHang counts a round as
    // rewritten on it.
    if (error) error->clear();
    return m.output;
}

// Builds an Ogg stream from packets, one page per packet group as `pageEnds` says (indexes of
// the packets after which a page is flushed; the last packet always ends a page).
std::string StreamFromPackets(int serial, const std::vector<std::string>& packets,
                              const std::vector<size_t>& pageEnds) {
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::string out;
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet op{};
        op.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        op.bytes = static_cast<long>(packets[i].size());
        op.b_o_s = i == 0;
        op.e_o_s = i + 1 == packets.size();
        op.granulepos = 0;
        op.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&os, &op);
        // Example: three packets with pageEnds {0} flush after packet 0 and after packet 2, giving
        // one page with the first packet and one with the other two.
        bool end = i + 1 == packets.size() ||
                   std::find(pageEnds.begin(), pageEnds.end(), i) != pageEnds.end();
        ogg_page page;
        while (end && ogg_stream_flush(&os, &page)) test::AppendPage(out, page);
    }
    ogg_stream_clear(&os);
    return out;
}

// The three header packets of a freshly encoded tone.
std::vector<std::string> ToneHeaders() {
    std::string tone = EncodeTone({.seconds = 0.2});
    std::vector<std::string> packets = test::StreamPackets(tone, 1234);
    // The first three packets of a Vorbis stream are the identification, comment and setup
    // headers; the audio packets after them are dropped.
    packets.resize(3);
    return packets;
}

// want true keeps the pages of serial; false keeps every other stream's pages.
std::vector<PageInfo> PagesOfSerial(const std::vector<PageInfo>& pages, long serial, bool want) {
    std::vector<PageInfo> out;
    for (const auto& p : pages) {
        if ((p.serial == serial) == want) out.push_back(p);
    }
    return out;
}

// ---- rewriting keeps everything but the comments ----

struct RewriteCase {
    const char* name;
    std::function<std::string()> make;
    bool repaged = false;  // audio shared a page with the headers, so its pages are new
    std::string tail;      // bytes the file ends with that are no page
    // The file whose samples the result must decode to, when not the input itself (libvorbisfile
    // trims the start of a file whose audio shares the setup header's page).
    std::function<std::string()> reference = {};
};

// The pages of one stream that follow its three header packets.
std::vector<PageInfo> AudioPages(const std::vector<PageInfo>& pages) {
    // Reads packet ends from the lacing table. Byte 26 of an Ogg page header is the segment count,
    // the lacing values start at byte 27, and a value below 255 ends a packet. A page counts as
    // audio only once three packets ended before it, so the page that finishes the setup header
    // stays out.
    std::vector<PageInfo> out;
    int packets = 0;
    for (const auto& p : pages) {
        if (packets >= 3) out.push_back(p);
        const int segments = static_cast<unsigned char>(p.header[26]);
        for (int i = 0; i < segments; ++i) {
            if (static_cast<unsigned char>(p.header[27 + i]) < 255) ++packets;
        }
    }
    return out;
}

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, KeepsSamplesPagesAndOtherStreams) {
    const RewriteCase& c = GetParam();
    const std::string before = c.make();
    // The empty value and the bytes above 0x7f must pass through the comment header unchanged.
    const std::vector<std::string> comments = {
        "TITLE=New title", "ARTIST=\xc3\x9cmlaut \xe2\x9c\x93", "EMPTY=", "DATE=2024"};
    std::string error;
    const std::string after = Rewrite(before, comments, &error);
    ASSERT_EQ(error, "");
    ASSERT_FALSE(after.empty());

    // The samples decode exactly as before; the first link has the new comments and its old
    // vendor text, later links keep theirs.
    const test::Decoded old = Decode(c.reference ? c.reference() : before);
    const test::Decoded now = Decode(after);
    ASSERT_TRUE(old.ok);
    ASSERT_TRUE(now.ok);
    EXPECT_FALSE(now.pcm.empty());
    EXPECT_TRUE(now.pcm == old.pcm) << "samples differ";
    ASSERT_EQ(now.comments.size(), old.comments.size());
    EXPECT_EQ(now.comments[0], comments);
    // Vendors are compared for every link, the first included, so the first link keeps its vendor
    // text even though its comments are new.
    EXPECT_EQ(now.vendors, old.vendors);
    for (size_t link = 1; link < old.comments.size(); ++link) {
        EXPECT_EQ(now.comments[link], old.comments[link]) << "link " << link;
    }

    // Pages of every other stream, and of later links, are copied byte for byte.
    const auto oldPages = ListPages(before);
    const auto newPages = ListPages(after);
    long serial = -1;
    // The Vorbis stream is the one whose first page starts with the identification header (type
    // byte 1 then "vorbis"); it need not be the file's first page.
    for (const auto& p : oldPages) {
        if (p.bos && p.body.rfind("\x01vorbis", 0) == 0) {
            serial = p.serial;
            break;
        }
    }
    const auto oldOthers = PagesOfSerial(oldPages, serial, false);
    const auto newOthers = PagesOfSerial(newPages, serial, false);
    ASSERT_EQ(newOthers.size(), oldOthers.size());
    for (size_t i = 0; i < oldOthers.size(); ++i) {
        EXPECT_EQ(newOthers[i].header + newOthers[i].body, oldOthers[i].header + oldOthers[i].body)
            << "page " << i << " of another stream";
    }

    // The Vorbis stream: the same audio packets, pages numbered without gaps; unless the audio
    // had to be re-paged, every audio page keeps its body, granule position and flags.
    EXPECT_EQ(test::StreamPackets(after, serial).size(),
              test::StreamPackets(before, serial).size());
    const auto oldOwn = PagesOfSerial(oldPages, serial, true);
    const auto newOwn = PagesOfSerial(newPages, serial, true);
    // Sequence numbers must run 0, 1, 2 and so on without gaps, even when the new comment header
    // takes a different number of pages than the old one.
    for (size_t i = 0; i < newOwn.size(); ++i) EXPECT_EQ(newOwn[i].sequence, long(i));
    EXPECT_TRUE(newOwn.back().eos);
    // Audio pages are matched by body, granule and flags but not by header bytes, since their
    // sequence numbers and checksums shift with the header page count.
    if (!c.repaged) {
        const auto oldAudio = AudioPages(oldOwn);
        const auto newAudio = AudioPages(newOwn);
        ASSERT_EQ(newAudio.size(), oldAudio.size());
        for (size_t i = 0; i < oldAudio.size(); ++i) {
            EXPECT_EQ(newAudio[i].body, oldAudio[i].body) << "audio page " << i;
            EXPECT_EQ(newAudio[i].granule, oldAudio[i].granule);
            EXPECT_EQ(newAudio[i].eos, oldAudio[i].eos);
            EXPECT_EQ(newAudio[i].continued, oldAudio[i].continued);
        }
    } else {
        // Re-paged audio still ends on the same granule positions.
        EXPECT_EQ(newOwn.back().granule, oldOwn.back().granule);
    }
    if (!c.tail.empty()) {
        ASSERT_GE(after.size(), c.tail.size());
        EXPECT_EQ(after.substr(after.size() - c.tail.size()), c.tail);
    }

    // ogginfo accepts the file without complaint.
    if (c.tail.empty()) {
        test::TempDir dir;
        test::WriteFile(dir / "out.ogg", after);
        std::string output;
        int status = test::RunCommand("ogginfo " + test::ShellQuote(dir / "out.ogg"), &output);
        EXPECT_EQ(status, 0) << output;
        // A zero exit status is not enough on its own; the output must also contain no WARNING or
        // ERROR.
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
}

// CommentHeaderOverSeveralPages builds a comment header of about 270000 bytes; one page carries at
// most 255 * 255 = 65025 bytes, so the header spans at least five pages. ChainedLinks adds a
// second link with serial 99 and its own comment, which must come back untouched.
// AudioOnTheSetupPage is marked repaged, and BytesAfterTheLastPage expects its trailing text at
// the end.
INSTANTIATE_TEST_SUITE_P(
    Streams, RewriteTest,
    ::testing::Values(
        RewriteCase{"PlainTone", [] { return EncodeTone({}); }},
        RewriteCase{"TaggedMonoTone",
                    [] {
                        return EncodeTone({.seconds = 3,
                                           .rate = 22050,
                                           .channels = 1,
                                           .comments = {"ARTIST=Old", "ALBUM=Kept?"}});
                    }},
        RewriteCase{"CommentHeaderOverSeveralPages",
                    [] {
                        return EncodeTone({.seconds = 1,
                                           .comments = {"COVER=" + std::string(200000, 'x'),
                                                        "NOTE=" + std::string(70000, 'y')}});
                    }},
        RewriteCase{"ChainedLinks",
                    [] {
                        return EncodeTone({.seconds = 1.5}) +
                               EncodeTone({.seconds = 1,
                                           .serial = 99,
                                           .frequency = 660,
                                           .comments = {"LINK=second"}});
                    }},
        RewriteCase{"SecondLogicalStream",
                    [] { return test::Multiplex(EncodeTone({.seconds = 2}), 777, 6); }},
        RewriteCase{"VorbisIsTheSecondLogicalStream",
                    [] { return test::Multiplex(EncodeTone({.seconds = 2}), 777, 6, true); }},
        RewriteCase{"AudioOnTheSetupPage",
                    [] { return EncodeTone({.seconds = 2, .audioOnSetupPage = true}); }, true, "",
                    [] { return EncodeTone({.seconds = 2}); }},
        RewriteCase{"BytesAfterTheLastPage",
                    [] { return EncodeTone({.seconds = 1}) + "no page here"; }, false,
                    "no page here"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggVorbisEditorTest, ExposesTheStoredComments) {
    const std::string file = EncodeTone({.seconds = 0.5, .comments = {"A=1", "b=two", "odd"}});
    MemoryStreams m;
    m.input = &file;
    OggVorbisEditor editor;
    // Before Open there is no comment header, so Comments returns null.
    ASSERT_EQ(editor.Comments(), nullptr);
    ASSERT_EQ(editor.Open(&m, ReadMemory, WriteMemory), 0);
    vorbis_comment* vc = editor.Comments();
    ASSERT_NE(vc, nullptr);
    // The comments keep stream order, and "odd", which has no '=', is stored as it was.
    ASSERT_EQ(vc->comments, 3);
    EXPECT_STREQ(vc->user_comments[1], "b=two");
    EXPECT_STREQ(vc->user_comments[2], "odd");
}

TEST(OggVorbisEditorTest, UnchangedCommentsGiveTheSameFile) {
    // With nothing edited and the headers paged as the encoder did, the output is the input.
    const std::string file = EncodeTone({.seconds = 1, .comments = {"ARTIST=x"}});
    MemoryStreams m;
    m.input = &file;
    OggVorbisEditor editor;
    ASSERT_EQ(editor.Open(&m, ReadMemory, WriteMemory), 0);
    ASSERT_EQ(editor.Write(&m), 0);
    EXPECT_TRUE(m.output == file);
}

// ---- refusals ----

struct BadStreamCase {
    const char* name;
    std::function<std::string()> make;
    std::string error;
};

class BadStreamTest : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(BadStreamTest, OpenFailsWithItsReason) {
    std::string error;
    // When Open fails, Rewrite returns an empty string and copies LastError into error.
    EXPECT_EQ(Rewrite(GetParam().make(), {"A=b"}, &error), "");
    EXPECT_EQ(error, GetParam().error);
}

// The bytes before page number count; count must be below the number of pages. With count 1 only
// the first page is kept, which holds the identification header alone.
std::string FirstPages(const std::string& file, size_t count) {
    const auto pages = ListPages(file);
    return file.substr(0, pages[count].offset);
}

// OnlyTheFirstPage stops after the identification header, so the other two headers are missing.
// DamagedSecondPage flips a byte inside page 1, so its checksum fails before the headers end.
// CommentHeaderMissing puts the setup header where the comment header belongs.
// NewLinkBeforeTheHeadersEnd starts another stream after that first page, which is also reported
// as a truncated header.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BadStreamTest,
    ::testing::Values(
        BadStreamCase{"EmptyFile", [] { return std::string(); }, "not an Ogg stream"},
        BadStreamCase{"Mp3Frames",
                      [] { return std::string("\xff\xfb\x90\x64", 4) + std::string(5000, '\x55'); },
                      "not an Ogg stream"},
        BadStreamCase{"OggWithoutVorbis",
                      [] {
                          return StreamFromPackets(5, {"\x7fmadeup", "data", "more"}, {0});
                      },
                      "not a Vorbis stream"},
        BadStreamCase{"OnlyTheFirstPage",
                      [] { return FirstPages(EncodeTone({.seconds = 0.5}), 1); },
                      "truncated header"},
        BadStreamCase{"CutInsideTheSetupHeader",
                      [] {
                          std::string f = EncodeTone({.seconds = 0.5});
                          return f.substr(0, ListPages(f)[1].offset + 100);
                      },
                      "truncated header"},
        BadStreamCase{"DamagedSecondPage",
                      [] {
                          std::string f = EncodeTone({.seconds = 0.5});
                          f[ListPages(f)[1].offset + 40] ^= 0x5a;
                          return f;
                      },
                      "corrupt page before the end of the Vorbis headers"},
        BadStreamCase{"CommentHeaderMissing",
                      [] {
                          auto h = ToneHeaders();
                          return StreamFromPackets(7, {h[0], h[2], "\x00", "\x00"}, {0, 1});
                      },
                      "missing comment header"},
        BadStreamCase{"GarbledSetupHeader",
                      [] {
                          auto h = ToneHeaders();
                          std::string setup = h[2].substr(0, 7) + std::string(300, '\x13');
                          return StreamFromPackets(7, {h[0], h[1], setup, "\x00"}, {0, 2});
                      },
                      "corrupt setup header"},
        BadStreamCase{"GarbledIdentificationHeader",
                      [] {
                          auto h = ToneHeaders();
                          h[0][11] = '\x00';  // zero channels
                          h[0][12] = '\x00';  // zero sample rate
                          return StreamFromPackets(7, {h[0], h[1], h[2], "\x00"}, {0, 2});
                      },
                      "corrupt identification header"},
        BadStreamCase{"NewLinkBeforeTheHeadersEnd",
                      [] {
                          std::string first = EncodeTone({.seconds = 0.5});
                          return FirstPages(first, 1) + EncodeTone({.seconds = 0.5, .serial = 5});
                      },
                      "truncated header"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggVorbisEditorTest, DamagedAudioBytesAreCarriedOverAsTheyAre) {
    // A page that fails its checksum after the headers is no page to the editor: its bytes are
    // copied as they are, so the rewrite never loses what the file held.
    std::string file = EncodeTone({.seconds = 5, .comments = {"A=b"}});
    const auto pages = ListPages(file);
    ASSERT_GE(pages.size(), 4u);
    // Everything from the third page on must come back byte for byte. A=b becoming A=c keeps the
    // comment header the same size, so the file keeps its length.
    const size_t audioStart = pages[2].offset;
    // Flipping one byte inside the fourth page breaks that page's checksum.
    file[pages[3].offset + 60] ^= 0x21;
    std::string error;
    const std::string after = Rewrite(file, {"A=c"}, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(after.size(), file.size());
    EXPECT_TRUE(after.substr(audioStart) == file.substr(audioStart));
}

TEST(OggVorbisEditorTest, MangledFilesNeverCrashOrHang) {
    // Truncations and byte flips all over a small file, multiplexed and chained: each either
    // rewrites or fails with a reason.
    const std::string base =
        test::Multiplex(EncodeTone({.seconds = 0.6, .comments = {"A=1"}}), 55, 3) +
        EncodeTone({.seconds = 0.3, .serial = 9});
    // A fixed seed makes the 300 rounds repeatable.
    std::mt19937 rng(7);
    int rewritten = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string file = base;
        // Every third round truncates to a random length below the full size. The other rounds
        // flip one to four random bytes, each with a mask from 1 to 255, so the byte always
        // changes.
        if (round % 3 == 0) {
            file.resize(rng() % file.size());
        } else {
            for (int flips = 1 + round % 4; flips > 0; --flips) {
                file[rng() % file.size()] ^= static_cast<char>(1 + rng() % 255);
            }
        }
        std::string error;
        const std::string after = Rewrite(file, {"TITLE=x"}, &error);
        if (error.empty()) {
            ++rewritten;
            EXPECT_FALSE(after.empty());
        } else {
            ++refused;
        }
    }
    // Both outcomes must occur, so the mangling must not always break the file or always leave it
    // readable.
    EXPECT_GT(rewritten, 0);
    EXPECT_GT(refused, 0);
}

TEST(OggVorbisEditorTest, WriteFailureIsReported) {
    const std::string file = EncodeTone({.seconds = 1});
    std::string error;
    // With a 1000-byte limit, WriteMemory returns 0 once the output would pass it. The error only
    // has to begin with the fixed text, and details may follow.
    EXPECT_EQ(Rewrite(file, {"A=b"}, &error, 1000), "");
    EXPECT_EQ(error.rfind("cannot write the new stream", 0), 0u) << error;
}

TEST(OggVorbisEditorTest, CallsOutOfOrderAreRefused) {
    const std::string file = EncodeTone({.seconds = 0.5});
    MemoryStreams m;
    m.input = &file;
    OggVorbisEditor editor;
    EXPECT_NE(editor.Write(&m), 0);
    EXPECT_EQ(editor.LastError(), "no stream is open");
    ASSERT_EQ(editor.Open(&m, ReadMemory, WriteMemory), 0);
    // The second Open is refused but leaves the first open stream usable, so the next Write
    // succeeds.
    EXPECT_NE(editor.Open(&m, ReadMemory, WriteMemory), 0);
    EXPECT_EQ(editor.Write(&m), 0);
    // Writing again after a successful Write is refused, so one editor writes its stream only
    // once.
    EXPECT_NE(editor.Write(&m), 0);
    EXPECT_EQ(editor.LastError(), "the stream was written already");
}

TEST(OggVorbisEditorTest, CommentHeaderPacketLayout) {
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add(&vc, "A=1");
    vorbis_comment_add(&vc, "");
    const std::string packet = OggVorbisEditor::CommentHeaderPacket(vc, "me");
    vorbis_comment_clear(&vc);
    // Packet type 3 and "vorbis", a vendor length of 2 (little-endian) then "me", a comment count
    // of 2, then each comment as a length and its bytes (3 with "A=1", 0 with nothing), and a
    // final framing byte of 1.
    const std::string expected = std::string("\x03vorbis", 7) + std::string("\x02\0\0\0", 4) +
                                 "me" + std::string("\x02\0\0\0", 4) +
                                 std::string("\x03\0\0\0", 4) + "A=1" + std::string("\0\0\0\0", 4) +
                                 "\x01";
    EXPECT_EQ(packet, expected);
}

}  // namespace
}  // namespace tavrik
