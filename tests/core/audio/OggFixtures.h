#pragma once

// Ogg Vorbis files made at test time: a tone encoded with libvorbisenc, chained and multiplexed
// variants, and readers that list a file's pages, decode its samples and read its comments.
// Header-only so the command-line tests and the benchmarks can share it.

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrik::test {

// What to encode.
struct ToneOptions {
    double seconds = 2.0;
    int rate = 44100;
    int channels = 2;
    float quality = 0.1f;
    int serial = 1234;
    double frequency = 440.0;
    float noise = 0.0f;  // amount of pseudo-random noise mixed in (raises the bit rate)
    std::vector<std::string> comments;  // "NAME=value" texts
    // Leave audio packets on the page that ends the setup header (some encoders do); by
    // default the headers end their page as the format asks.
    bool audioOnSetupPage = false;
};

inline void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Encodes a tone. `onPage` (optional) receives every page instead of the returned text.
inline std::string EncodeTone(const ToneOptions& o,
                              const std::function<void(const ogg_page&)>& onPage = {}) {
    std::string out;
    auto emit = [&](const ogg_page& page) {
        if (onPage) {
            onPage(page);
        } else {
            AppendPage(out, page);
        }
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, o.quality) != 0) {
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto& c : o.comments) vorbis_comment_add(&vc, c.c_str());
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, o.serial);
    ogg_packet header, comment, setup;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &setup);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &setup);
    ogg_page page;
    if (o.audioOnSetupPage) {
        // Only the first page (the identification header alone) is forced out here.
        if (ogg_stream_pageout(&os, &page)) emit(page);
    } else {
        while (ogg_stream_flush(&os, &page)) emit(page);
    }

    const long total = static_cast<long>(o.seconds * o.rate);
    uint32_t noiseState = 12345;
    long done = 0;
    bool eos = false;
    while (!eos) {
        const long n = std::min<long>(1024, total - done);
        if (n <= 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                const double t = static_cast<double>(done + i) / o.rate;
                for (int c = 0; c < o.channels; ++c) {
                    buffer[c][i] =
                        static_cast<float>(0.4 * std::sin(2 * M_PI * o.frequency * (c + 1) * t) *
                                           (0.6 + 0.4 * std::sin(2 * M_PI * 1.5 * t)));
                    if (o.noise > 0) {
                        noiseState = noiseState * 1664525u + 1013904223u;
                        buffer[c][i] +=
                            o.noise * (static_cast<float>(noiseState >> 8) / 8388608.0f - 1.0f);
                    }
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    emit(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// One page of a file as the tests look at it.
struct PageInfo {
    long serial = 0;
    long sequence = 0;
    int64_t granule = 0;
    bool bos = false;
    bool eos = false;
    bool continued = false;
    std::string header;
    std::string body;
    size_t offset = 0;  // where the page starts in the file
};

// Every page of a file, in order; bytes between pages are skipped.
inline std::vector<PageInfo> ListPages(const std::string& bytes) {
    std::vector<PageInfo> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    size_t offset = 0;
    ogg_page page;
    for (;;) {
        long n = ogg_sync_pageseek(&sync, &page);
        if (n == 0) break;
        if (n < 0) {
            offset += static_cast<size_t>(-n);
            continue;
        }
        PageInfo p;
        p.serial = ogg_page_serialno(&page);
        p.sequence = ogg_page_pageno(&page);
        p.granule = ogg_page_granulepos(&page);
        p.bos = ogg_page_bos(&page) != 0;
        p.eos = ogg_page_eos(&page) != 0;
        p.continued = ogg_page_continued(&page) != 0;
        p.header.assign(reinterpret_cast<const char*>(page.header), page.header_len);
        p.body.assign(reinterpret_cast<const char*>(page.body), page.body_len);
        p.offset = offset;
        offset += static_cast<size_t>(n);
        pages.push_back(std::move(p));
    }
    ogg_sync_clear(&sync);
    return pages;
}

// The packets of one logical stream, in order.
inline std::vector<std::string> StreamPackets(const std::string& bytes, long serial) {
    std::vector<std::string> packets;
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));
    for (const PageInfo& p : ListPages(bytes)) {
        if (p.serial != serial) continue;
        ogg_page page;
        page.header = reinterpret_cast<unsigned char*>(const_cast<char*>(p.header.data()));
        page.header_len = static_cast<long>(p.header.size());
        page.body = reinterpret_cast<unsigned char*>(const_cast<char*>(p.body.data()));
        page.body_len = static_cast<long>(p.body.size());
        ogg_stream_pagein(&os, &page);
        ogg_packet op;
        while (ogg_stream_packetout(&os, &op) == 1) {
            packets.emplace_back(reinterpret_cast<const char*>(op.packet),
                                 static_cast<size_t>(op.bytes));
        }
        if (p.eos) break;
    }
    ogg_stream_clear(&os);
    return packets;
}

// Memory source for libvorbisfile.
struct MemorySource {
    const std::string* bytes;
    size_t position = 0;
};

inline size_t MemoryRead(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    size_t n = std::min(size * count, m->bytes->size() - m->position);
    std::memcpy(ptr, m->bytes->data() + m->position, n);
    m->position += n;
    return size ? n / size : 0;
}

inline int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->position)
                                            : static_cast<ogg_int64_t>(m->bytes->size());
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->position = static_cast<size_t>(target);
    return 0;
}

inline long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

// What libvorbisfile makes of a file: every link's comments and all samples as 16-bit PCM.
struct Decoded {
    bool ok = false;
    std::vector<std::vector<std::string>> comments;  // per link
    std::vector<std::string> vendors;                // per link
    std::string pcm;
};

inline Decoded Decode(const std::string& bytes) {
    Decoded d;
    MemorySource source{&bytes};
    ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return d;
    const long links = ov_streams(&vf);
    for (long i = 0; i < links; ++i) {
        vorbis_comment* vc = ov_comment(&vf, static_cast<int>(i));
        std::vector<std::string> list;
        for (int c = 0; vc && c < vc->comments; ++c) {
            list.emplace_back(vc->user_comments[c], static_cast<size_t>(vc->comment_lengths[c]));
        }
        d.comments.push_back(std::move(list));
        d.vendors.emplace_back(vc && vc->vendor ? vc->vendor : "");
    }
    char buffer[8192];
    int section = 0;
    d.ok = true;
    for (;;) {
        long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            d.ok = false;
            break;
        }
        d.pcm.append(buffer, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return d;
}

// A second logical stream of a made-up codec, multiplexed into a Vorbis file: its BOS page goes
// after the Vorbis one (or before it) and its data pages are spread between the Vorbis pages.
inline std::string Multiplex(const std::string& vorbis, int otherSerial, int dataPages,
                             bool otherFirst = false) {
    std::vector<PageInfo> pages = ListPages(vorbis);
    ogg_stream_state os;
    ogg_stream_init(&os, otherSerial);
    std::vector<std::string> other;
    for (int i = 0; i <= dataPages; ++i) {
        std::string payload = i == 0 ? std::string("\x7fmadeup-codec header")
                                     : std::string(300 + i, static_cast<char>('a' + i % 26));
        ogg_packet op{};
        op.packet = reinterpret_cast<unsigned char*>(payload.data());
        op.bytes = static_cast<long>(payload.size());
        op.b_o_s = i == 0;
        op.e_o_s = i == dataPages;
        op.granulepos = i;
        op.packetno = i;
        ogg_stream_packetin(&os, &op);
        ogg_page page;
        while (ogg_stream_flush(&os, &page)) {
            std::string bytes;
            AppendPage(bytes, page);
            other.push_back(bytes);
        }
    }
    ogg_stream_clear(&os);
    std::string out;
    if (otherFirst) out += other[0];
    out += pages[0].header + pages[0].body;
    if (!otherFirst) out += other[0];
    size_t next = 1;
    for (size_t i = 1; i < pages.size(); ++i) {
        out += pages[i].header + pages[i].body;
        if (i % 3 == 0 && next < other.size()) out += other[next++];
    }
    while (next < other.size()) out += other[next++];
    return out;
}

}  // namespace tavrik::test
