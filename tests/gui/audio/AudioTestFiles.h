#pragma once

// Audio files made at test time: MPEG-like bytes with or without an ID3v1 tag, and a short
// Ogg Vorbis tone with the comments asked for (encoded with libvorbisenc).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <vector>

// The fixtures name a local "emit", which Qt defines as a macro.
#pragma push_macro("emit")
#undef emit
#include "../../core/audio/OggFixtures.h"
#pragma pop_macro("emit")

namespace tavrik::test {

// Bytes that start with an MPEG frame header and never contain "TAG".
inline QByteArray Mp3Audio(int size) {
    QByteArray a(size, '\0');
    for (int i = 0; i < size; ++i) a[i] = char(0x80 + (i * 7) % 64);
    a[0] = char(0xff);
    a[1] = char(0xfb);
    return a;
}

// A field of `width` bytes: the text, zero-filled.
inline QByteArray TagField(const QByteArray& text, int width) {
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

// The 128 bytes of an ID3v1 tag, laid out by hand.
inline QByteArray Id3Tag(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                         const QByteArray& year, const QByteArray& comment, unsigned char genre) {
    return "TAG" + TagField(title, 30) + TagField(artist, 30) + TagField(album, 30) +
           TagField(year, 4) + TagField(comment, 30) + QByteArray(1, char(genre));
}

// A one-second Ogg Vorbis tone carrying the given "NAME=value" comments.
inline QByteArray OggTone(const std::vector<std::string>& comments, int serial = 1234) {
    ToneOptions o;
    o.seconds = 1.0;
    o.rate = 22050;
    o.channels = 1;
    o.serial = serial;
    o.comments = comments;
    const std::string bytes = EncodeTone(o);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The comments libvorbisfile reads from an Ogg file's first link, and its samples.
inline Decoded DecodeFile(const QString& path) {
    const QByteArray bytes = FileBytes(path);
    return Decode(std::string(bytes.constData(), size_t(bytes.size())));
}

}  // namespace tavrik::test
