// Writes the seed corpus of every fuzz target into OUTPUT/<target>/, made with our own
// writers: one picture of each format, a tagged MP3, an Ogg Vorbis tone, an undo archive, a
// replace list, a settings file and a few pages with key lines for each web page operation.
//   make_seeds OUTPUT
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "../tests/core/audio/OggFixtures.h"
#include "Operations.h"
#include "engine/OperationTable.h"
#include "html/ReplaceListFile.h"
#include "imaging/Codecs.h"
#include "undo/UndoArchive.h"

namespace fs = std::filesystem;

namespace {

// Set once in main from the one argument; every seed folder and the archive's scratch files go
// under it, so it must be set before any of the writers below run.
fs::path output;

// Creates OUTPUT/<target> with any missing parents, then writes the bytes in binary mode, so NUL
// bytes and CR LF pairs reach the file unchanged; a seed of the same name is replaced.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(output / target);
    std::ofstream(output / target / name, std::ios::binary) << bytes;
}

// Joins the pieces with one NUL between each and none after the last: {"a", "b"} gives the three
// bytes a, NUL, b. It needs at least one piece, because pop_back drops the separator added after
// the last.
std::string Nul(std::initializer_list<std::string> pieces) {
    std::string out;
    for (const std::string& p : pieces) out += p + '\0';
    out.pop_back();
    return out;
}

// Mixes tag case, CR LF line ends, quoted, single-quoted and bare attribute values, a comment, an
// entity, a script and a pair of start and end marker comments with key a.
const char* kPage =
    "<!DOCTYPE html>\r\n<HTML><head><title>Town</title><meta name=\"keywords\" content=\"a\">"
    "</head>\r\n<body onLoad=\"init()\" bgcolor=#ffffff>\r\n<!-- note --><p>The harbor at "
    "<b>evening</b>&amp; <font size=2>light</font></p>\r\n<a href='../up/page.html'>up</a>"
    "<img src=\"a.png\" width=3>\r\n<script>x()</script><!--#tavrik start key=a-->code"
    "<!--#tavrik end key=a-->\r\n</body></HTML>\r\n";

void Pages() {
    Seed("tag_scanner", "page", Nul({"\x01\x02\x03\x04\x05\x09", "HREF", "x.html", kPage}));
    Seed("tag_scanner", "broken", Nul({"\x05", "A", "", "<a <b href=\"x>y</a><<>>< p=='q'"}));
    // Gives each html_callbacks seed its own leading byte, counted over Text-pass operations only,
    // in table order.
    int i = 0;
    for (const tavrik::Operation& op : tavrik::Operations().Rows()) {
        if (op.pass != tavrik::PassKind::Text) continue;
        std::string keys;
        for (const auto& k : op.keys) {
            // One NAME=VALUE line per key, with the key's default value, or "font" where it has
            // none.
            keys += k.name + "=" + (k.defaultValue.empty() ? std::string("font") : k.defaultValue) +
                    "\n";
        }
        // Named after the operation's command: one counter byte, then the key lines and the page,
        // split by a NUL.
        Seed("html_callbacks", op.command,
             std::string(1, static_cast<char>(i++)) + Nul({keys, kPage}));
    }
    Seed("wildcards", "star", "\x00" + Nul({"h*r?or", "port", "the harbor at the HARBOR"}));
    Seed("wildcards", "classes", "\x01" + Nul({"^[a-c]*[^x]$", "", "abcabcx\r\nq"}));
    Seed("replace_list", "two", tavrik::FormatReplaceList({"harbor\r\nquay", "port"}));
    // Section name, key name, then the text of a settings file with two sections.
    Seed("ini", "settings",
         Nul({"OPTIONS", "UNDO",
              "[OPTIONS]\r\nUNDO=5\r\nBROWSER1=firefox\r\n\r\n[Web]\r\nx = 1\r\n"}));
}

void Audio() {
    // Four frame header bytes followed by 413 filler bytes, written both with and without a tag.
    std::string mp3 = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\x55');
    // An ID3v1 tag is the last 128 bytes: "TAG" (3), three 30-byte fields (90), a 4-byte year, a
    // 28-byte comment, a zero byte, a track byte and a genre byte, so 3 + 90 + 4 + 28 + 2 + 1 =
    // 128.
    std::string tag = "TAG";
    for (const char* field : {"Title", "Artist", "Album"}) {
        std::string f = field;
        f.resize(30, '\0');
        tag += f;
    }
    tag += "1999";
    std::string comment = "comment";
    comment.resize(28, '\0');
    tag += comment + std::string("\0\x07", 2) + "\x0c";
    Seed("id3v1", "tagged", mp3 + tag);
    Seed("id3v1", "untagged", mp3);
    tavrik::test::ToneOptions tone;
    tone.seconds = 0.2;
    tone.channels = 1;
    tone.rate = 8000;
    tone.comments = {"TITLE=Intro", "ARTIST=The Band"};
    Seed("ogg_comments", "tone", tavrik::test::EncodeTone(tone));
}

void Pictures() {
    // A 7 by 5 RGB picture has 21 bytes a row, hence the x bound of 7 * 3.
    tavrik::Image picture(7, 5, tavrik::PixelKind::Rgb8);
    for (int y = 0; y < 5; ++y) {
        // The value wraps in uint8_t, so rows differ: x = 20, y = 4 gives 400, stored as 144.
        for (int x = 0; x < 7 * 3; ++x) picture.Row(y)[x] = static_cast<uint8_t>(x * 12 + y * 40);
    }
    // A format whose encoder throws is named on standard error and left without a seed; the other
    // formats are still written.
    for (const tavrik::FormatInfo& format : tavrik::ImageFormats()) {
        try {
            Seed("image_decoders", format.code, tavrik::EncodeImage(picture, format.id));
        } catch (const std::exception& e) {
            std::cerr << "make_seeds: no " << format.code << " seed: " << e.what() << '\n';
        }
    }
}

void Archive() {
    const fs::path folder = output / "archive-files";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "a.html", std::ios::binary) << kPage;
    std::ofstream(folder / "sub/b.txt", std::ios::binary) << std::string(3000, 'b');
    const std::string archive = (output / "archive.dat").string();
    // First archive: whole copies of both files, one of them in a subfolder.
    tavrik::WriteWholeArchive(archive,
                              {(folder / "a.html").string(), (folder / "sub/b.txt").string()},
                              tavrik::kUndoCompressionLevel);
    tavrik::RecordAfterRunState(archive, {});
    // Reads archive.dat whole when called, so each seed holds the archive as it stands after the
    // preceding record.
    auto seed = [&](const char* name) {
        std::ifstream in(archive, std::ios::binary);
        Seed("undo_archive", name, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    seed("two-files");
    // The ends of the files (an ID3 edit), and the renames of a renaming run.
    tavrik::WriteTailArchive(archive,
                             {(folder / "a.html").string(), (folder / "sub/b.txt").string()}, 128);
    tavrik::RecordAfterRunState(archive, {});
    seed("tails");
    // The file is really renamed on disk before the rename record is appended, so the record names
    // a rename that took place.
    tavrik::WriteNamesArchive(archive, {(folder / "a.html").string()});
    fs::rename(folder / "a.html", folder / "A.HTML");
    tavrik::AppendRenameRecord(archive, (folder / "a.html").string(), (folder / "A.HTML").string());
    tavrik::RecordAfterRunState(archive, {});
    seed("renames");
    // Only the seed folders stay under OUTPUT.
    fs::remove_all(folder);
    fs::remove(archive);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit 2 for wrong usage, 1 when any writer throws, 0 otherwise.
    if (argc != 2) {
        std::cerr << "usage: make_seeds OUTPUT\n";
        return 2;
    }
    output = argv[1];
    try {
        // An exception in one writer skips the ones after it.
        Pages();
        Audio();
        Pictures();
        Archive();
    } catch (const std::exception& e) {
        std::cerr << "make_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
