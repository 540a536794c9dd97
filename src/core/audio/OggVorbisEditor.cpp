#include "audio/OggVorbisEditor.h"

#include <ogg/ogg.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace tavrik {

namespace {

// Input is read and output written in pieces of this size, so memory stays flat.
constexpr size_t kChunk = 64 * 1024;
// Everything read before the Vorbis headers are complete is held in memory (the headers
// themselves and pages of other streams in between); beyond this the file is refused.
constexpr size_t kMaxHeaderBytes = 128u * 1024 * 1024;
// Page flushes are never cut short by size, only by the 255 segments a page can hold.
constexpr int kNoFillLimit = INT_MAX;

// An error inside the editor; Open and Write turn it into the last-error text.
struct EditorFailure {
    std::string reason;
};

[[noreturn]] void Refuse(std::string reason) {
    throw EditorFailure{std::move(reason)};
}

// What reading the next piece of the input gave.
enum class Piece { Page, Loose, End };

// Things read before the headers were complete, written back in the same order.
enum class HeldKind { Bytes, IdentPage, HeaderPages };

struct Held {
    HeldKind kind;
    std::string bytes;  // for HeldKind::Bytes: a page of another stream
};

// A header packet of the Vorbis stream, copied out of the stream state.
struct HeaderPacket {
    std::string data;
    bool endOfStream = false;
};

bool BeginsVorbisStream(const ogg_page& page) {
    return page.body_len >= 7 && page.body[0] == 0x01 &&
           std::memcmp(page.body + 1, "vorbis", 6) == 0;
}

void PutLittleEndian32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Number of segments of a page, and whether its last segment ends a packet.
int SegmentCount(const ogg_page& page) {
    return page.header[26];
}
bool EndsWithCompletePacket(const ogg_page& page) {
    const int segments = SegmentCount(page);
    return segments == 0 || page.header[27 + segments - 1] < 255;
}

}  // namespace

struct OggVorbisEditor::State {
    void* source = nullptr;
    OggReadCallback read = nullptr;
    OggWriteCallback write = nullptr;
    void* sink = nullptr;

    ogg_sync_state sync{};
    ogg_stream_state in{};
    ogg_stream_state out{};
    bool inReady = false;
    bool outReady = false;
    bool atEnd = false;

    vorbis_info info{};
    vorbis_comment comments{};
    std::string vendor;
    HeaderPacket ident;
    HeaderPacket setup;
    long serial = 0;
    bool haveVorbis = false;
    int headers = 0;
    long lastHeaderPage = 0;     // sequence number of the page that completed the headers
    bool lastHeaderEos = false;  // that page ended the stream

    std::vector<Held> held;
    size_t bytesBeforeAudio = 0;
    std::string outBuffer;

    bool opened = false;
    bool written = false;
    std::string lastError;

    State() {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comments);
    }
    ~State() {
        ogg_sync_clear(&sync);
        if (inReady) ogg_stream_clear(&in);
        if (outReady) ogg_stream_clear(&out);
        vorbis_comment_clear(&comments);
        vorbis_info_clear(&info);
    }

    // The next page of the input, or bytes that form no valid page (`loose`), or the end of the
    // input with whatever unframed bytes it left (`loose`).
    Piece Next(ogg_page& page, std::string& loose) {
        for (;;) {
            const unsigned char* start = sync.data ? sync.data + sync.returned : nullptr;
            const long n = ogg_sync_pageseek(&sync, &page);
            if (n > 0) return Piece::Page;
            if (n < 0) {
                loose.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(-n));
                return Piece::Loose;
            }
            if (atEnd) {
                loose.clear();
                if (sync.data && sync.fill > sync.returned) {
                    loose.assign(reinterpret_cast<const char*>(sync.data + sync.returned),
                                 static_cast<size_t>(sync.fill - sync.returned));
                    sync.returned = sync.fill;
                }
                return Piece::End;
            }
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kChunk));
            if (!buffer) Refuse("out of memory");
            const long got = read(buffer, 1, kChunk, source);
            if (got <= 0) {
                atEnd = true;
            } else {
                ogg_sync_wrote(&sync, got);
            }
        }
    }

    void Hold(const ogg_page& page) {
        Held h{HeldKind::Bytes, {}};
        h.bytes.reserve(static_cast<size_t>(page.header_len + page.body_len));
        h.bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
        h.bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
        held.push_back(std::move(h));
    }

    // Feeds a page of the Vorbis stream while its headers are read; true once all three are.
    bool TakeHeaderPage(ogg_page& page) {
        if (ogg_stream_pagein(&in, &page) != 0) Refuse("corrupt header page");
        while (headers < 3) {
            ogg_packet packet;
            const int r = ogg_stream_packetout(&in, &packet);
            if (r == 0) break;
            if (r < 0) Refuse("corrupt header: a page is missing");
            if (headers == 1 && (packet.bytes < 1 || packet.packet[0] != 0x03)) {
                Refuse("missing comment header");
            }
            if (headers == 2 && (packet.bytes < 1 || packet.packet[0] != 0x05)) {
                Refuse("missing setup header");
            }
            if (vorbis_synthesis_headerin(&info, &comments, &packet) != 0) {
                static const char* const kWhich[] = {"corrupt identification header",
                                                     "corrupt comment header",
                                                     "corrupt setup header"};
                Refuse(kWhich[headers]);
            }
            HeaderPacket copy{std::string(reinterpret_cast<const char*>(packet.packet),
                                          static_cast<size_t>(packet.bytes)),
                              packet.e_o_s != 0};
            if (headers == 0) ident = std::move(copy);
            if (headers == 2) setup = std::move(copy);
            ++headers;
        }
        if (headers < 3) {
            if (ogg_page_eos(&page)) Refuse("truncated header");
            return false;
        }
        vendor = comments.vendor ? comments.vendor : "";
        lastHeaderPage = ogg_page_pageno(&page);
        lastHeaderEos = ogg_page_eos(&page) != 0;
        return true;
    }

    void ReadHeaders() {
        ogg_page page;
        std::string loose;
        bool first = true;
        bool bosGroup = true;  // the begin-of-stream pages that open the first link
        for (;;) {
            const Piece piece = Next(page, loose);
            if (piece == Piece::End) {
                if (first) Refuse("not an Ogg stream");
                if (!haveVorbis) Refuse("not a Vorbis stream");
                Refuse("truncated header");
            }
            if (piece == Piece::Loose) {
                if (first) Refuse("not an Ogg stream");
                Refuse("corrupt page before the end of the Vorbis headers");
            }
            first = false;
            bytesBeforeAudio += static_cast<size_t>(page.header_len + page.body_len);
            if (bytesBeforeAudio > kMaxHeaderBytes) Refuse("header too large");

            const bool bos = ogg_page_bos(&page) != 0;
            if (bos && bosGroup) {
                if (!haveVorbis && BeginsVorbisStream(page)) {
                    haveVorbis = true;
                    serial = ogg_page_serialno(&page);
                    ogg_stream_init(&in, static_cast<int>(serial));
                    inReady = true;
                    held.push_back({HeldKind::IdentPage, {}});
                    if (TakeHeaderPage(page)) break;
                } else {
                    Hold(page);
                }
                continue;
            }
            bosGroup = false;
            if (!haveVorbis) Refuse("not a Vorbis stream");
            // A new link starting before the headers are complete means they never will be.
            if (bos) Refuse("truncated header");
            if (ogg_page_serialno(&page) == serial) {
                if (TakeHeaderPage(page)) break;
            } else {
                Hold(page);
            }
        }
        held.push_back({HeldKind::HeaderPages, {}});
    }

    // ---- writing ----

    void FlushOutput() {
        if (outBuffer.empty()) return;
        errno = 0;
        const long wrote = write(outBuffer.data(), 1, outBuffer.size(), sink);
        if (wrote < 0 || static_cast<size_t>(wrote) != outBuffer.size()) {
            std::string reason = "cannot write the new stream";
            if (errno != 0) reason += std::string(": ") + std::strerror(errno);
            Refuse(reason);
        }
        outBuffer.clear();
    }

    void Emit(const void* data, size_t size) {
        if (outBuffer.size() + size > kChunk) FlushOutput();
        outBuffer.append(static_cast<const char*>(data), size);
        if (outBuffer.size() >= kChunk) FlushOutput();
    }

    void EmitPage(const ogg_page& page) {
        Emit(page.header, static_cast<size_t>(page.header_len));
        Emit(page.body, static_cast<size_t>(page.body_len));
    }

    // Writes every page the output stream state can form now.
    void FlushPages() {
        ogg_page page;
        while (ogg_stream_flush_fill(&out, &page, kNoFillLimit) != 0) EmitPage(page);
    }

    void PacketIn(const HeaderPacket& header, bool beginOfStream) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(header.data.data()));
        packet.bytes = static_cast<long>(header.data.size());
        packet.b_o_s = beginOfStream ? 1 : 0;
        packet.e_o_s = header.endOfStream ? 1 : 0;
        packet.granulepos = 0;
        if (ogg_stream_packetin(&out, &packet) != 0) Refuse("out of memory");
    }

    // Moves the complete packets the input stream state holds into the output stream state,
    // each with its granule position and end-of-stream mark.
    void MoveCompletePackets() {
        for (;;) {
            ogg_packet packet;
            const int r = ogg_stream_packetout(&in, &packet);
            if (r == 0) return;
            if (r < 0) Refuse("damaged Vorbis stream: a page is missing after the headers");
            packet.b_o_s = 0;
            if (ogg_stream_packetin(&out, &packet) != 0) Refuse("out of memory");
        }
    }

    // True when the input stream state still holds segments: packets not taken out yet, or the
    // beginning of an unfinished one.
    bool HoldsUnreadSegments() const { return in.lacing_fill > in.lacing_returned; }

    void WriteHeldPieces() {
        for (const Held& h : held) {
            switch (h.kind) {
                case HeldKind::Bytes:
                    Emit(h.bytes.data(), h.bytes.size());
                    break;
                case HeldKind::IdentPage:
                    PacketIn(ident, true);
                    FlushPages();
                    break;
                case HeldKind::HeaderPages: {
                    HeaderPacket comment{OggVorbisEditor::CommentHeaderPacket(comments, vendor),
                                         false};
                    PacketIn(comment, false);
                    PacketIn(setup, false);
                    FlushPages();
                    break;
                }
            }
        }
        held.clear();
        held.shrink_to_fit();
    }

    static void Renumber(ogg_page& page, long long shift) {
        const uint32_t number =
            static_cast<uint32_t>(static_cast<long long>(ogg_page_pageno(&page)) + shift);
        for (int i = 0; i < 4; ++i)
            page.header[18 + i] = static_cast<unsigned char>(number >> (8 * i));
        ogg_page_checksum_set(&page);
    }

    void WriteStream() {
        ogg_stream_init(&out, static_cast<int>(serial));
        outReady = true;
        WriteHeldPieces();

        // Audio packets on the page that finished the headers (some encoders put them there)
        // are paged anew after the headers, page by original page, so that every page keeps
        // the granule position of its last packet. Once an original page ends with a complete
        // packet, the following pages are copied as they are, renumbered.
        bool repaging = false;
        if (HoldsUnreadSegments()) {
            MoveCompletePackets();
            FlushPages();
            repaging = HoldsUnreadSegments();
            if (repaging && lastHeaderEos) Refuse("damaged Vorbis stream: it ends inside a packet");
        }
        long long shift = static_cast<long long>(out.pageno) - (lastHeaderPage + 1);
        bool linkDone = lastHeaderEos;

        ogg_page page;
        std::string loose;
        for (;;) {
            const Piece piece = Next(page, loose);
            if (piece == Piece::End) {
                if (repaging) Refuse("damaged Vorbis stream: it ends inside a packet");
                Emit(loose.data(), loose.size());
                break;
            }
            if (piece == Piece::Loose) {
                if (repaging) Refuse("damaged Vorbis stream: corrupt page after the headers");
                Emit(loose.data(), loose.size());
                continue;
            }
            if (!linkDone && ogg_page_bos(&page)) {
                // The next link of a chained file begins; it is copied as it is.
                if (repaging) Refuse("damaged Vorbis stream: it ends inside a packet");
                linkDone = true;
            }
            if (linkDone || ogg_page_serialno(&page) != serial) {
                EmitPage(page);
                continue;
            }
            if (repaging) {
                if (SegmentCount(page) == 0)
                    Refuse("damaged Vorbis stream: empty page in a packet");
                if (ogg_stream_pagein(&in, &page) != 0) Refuse("damaged Vorbis stream");
                MoveCompletePackets();
                FlushPages();
                repaging = HoldsUnreadSegments() || !EndsWithCompletePacket(page);
                shift = static_cast<long long>(out.pageno) - (ogg_page_pageno(&page) + 1);
                if (ogg_page_eos(&page)) {
                    if (repaging) Refuse("damaged Vorbis stream: it ends inside a packet");
                    linkDone = true;
                }
                continue;
            }
            if (shift != 0) Renumber(page, shift);
            EmitPage(page);
            if (ogg_page_eos(&page)) linkDone = true;
        }
        FlushOutput();
    }
};

OggVorbisEditor::OggVorbisEditor() : s_(std::make_unique<State>()) {}

template <typename Step>
bool OggVorbisEditor::Attempt(Step&& step) {
    try {
        step();
        return true;
    } catch (const EditorFailure& f) {
        s_->lastError = f.reason;
    } catch (const std::bad_alloc&) {
        s_->lastError = "out of memory";
    }
    return false;
}

OggVorbisEditor::~OggVorbisEditor() = default;

int OggVorbisEditor::Open(void* source, OggReadCallback read, OggWriteCallback write) {
    if (s_->opened || s_->haveVorbis) {
        s_->lastError = "a stream is already open";
        return -1;
    }
    if (!read || !write) {
        s_->lastError = "no read or write function";
        return -1;
    }
    s_->source = source;
    s_->read = read;
    s_->write = write;
    if (!Attempt([this] { s_->ReadHeaders(); })) return -1;
    s_->opened = true;
    s_->lastError.clear();
    return 0;
}

vorbis_comment* OggVorbisEditor::Comments() {
    return s_->opened ? &s_->comments : nullptr;
}

int OggVorbisEditor::Write(void* sink) {
    if (!s_->opened) {
        s_->lastError = "no stream is open";
        return -1;
    }
    if (s_->written) {
        s_->lastError = "the stream was written already";
        return -1;
    }
    s_->written = true;
    s_->sink = sink;
    if (!Attempt([this] { s_->WriteStream(); })) return -1;
    s_->lastError.clear();
    return 0;
}

const std::string& OggVorbisEditor::LastError() const {
    return s_->lastError;
}

std::string OggVorbisEditor::CommentHeaderPacket(const vorbis_comment& comments,
                                                 const std::string& vendor) {
    // Packet type 3, "vorbis", the vendor text, the comment count, each comment with its
    // length, and the framing bit; every length is a 32-bit little-endian number.
    const std::string& vendorText = comments.vendor ? std::string(comments.vendor) : vendor;
    std::string packet;
    packet.push_back(0x03);
    packet.append("vorbis");
    PutLittleEndian32(packet, static_cast<uint32_t>(vendorText.size()));
    packet.append(vendorText);
    const int count = comments.comments > 0 ? comments.comments : 0;
    PutLittleEndian32(packet, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* text = comments.user_comments ? comments.user_comments[i] : nullptr;
        int length = comments.comment_lengths ? comments.comment_lengths[i] : 0;
        if (!text || length < 0) length = 0;
        PutLittleEndian32(packet, static_cast<uint32_t>(length));
        if (length > 0) packet.append(text, static_cast<size_t>(length));
    }
    packet.push_back(0x01);
    return packet;
}

}  // namespace tavrik
