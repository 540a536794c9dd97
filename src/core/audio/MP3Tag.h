#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrik {

// Layout of an ID3v1 tag: the last 128 bytes of an audio file.
struct ID3v1Layout {
    static constexpr size_t kSize = 128;
    static constexpr size_t kTitle = 3, kArtist = 33, kAlbum = 63, kYear = 93, kComment = 97;
    static constexpr size_t kGenre = 127;
    static constexpr size_t kTextWidth = 30;  // title, artist, album, comment
    static constexpr size_t kYearWidth = 4;
};

// The fields of one ID3v1 tag; texts are raw bytes (zero bytes included), never converted.
struct ID3v1Record {
    std::string identifier;  // "TAG" for a tag found or made
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    uint8_t genre = 12;  // "Other"
};

// Whether the file holds MPEG audio by its content: an ID3v2 header or a frame sync at its
// start, or an ID3v1 tag at its end already. Throws TavrikError when it cannot be read.
bool HasMp3Content(const std::string& path);

// One file's ID3v1 tag: reads it, writes it back and cuts it off. Writing touches only the last
// 128 bytes of the file (or appends them), so the audio data is never read or rewritten.
class TMP3Tag {
public:
    TMP3Tag() = default;

    // Stores the path, then reads its tag.
    void SetFileName(const std::string& path);
    // Fills the record from the file; a missing, too small or untagged file only sets LastError.
    void ReadTag();
    // Writes the record as the file's tag (over an old tag, else appended); a missing file only
    // sets LastError. Throws TavrikError when the file cannot be opened or written.
    void WriteTag();
    // Cuts an existing tag off the file, then reads the tag again. Throws TavrikError when a
    // tagged file cannot be opened for writing or cut.
    void RemoveTag();

    const std::string& FileName() const { return fileName_; }
    bool TagFound() const { return tagFound_; }
    const ID3v1Record& Record() const { return record_; }
    const std::string& LastError() const { return lastError_; }

    // Setters store the first bytes of the text that fit the field (30, or 4 for the year).
    void SetTitle(std::string_view text);
    void SetArtist(std::string_view text);
    void SetAlbum(std::string_view text);
    void SetYear(std::string_view text);
    void SetComment(std::string_view text);
    // Stores the low byte of the number.
    void SetGenre(int number);

    // Raised after the file name was set and the tag read.
    std::function<void()> onFileRead;
    // Raised after a field was set.
    std::function<void()> onFieldChanged;
    // Raised with LastError when a read found no tag or a write found no file.
    std::function<void(const std::string&)> onError;

    // The 128 bytes of the tag for a record: "TAG", each field zero-filled, the genre byte.
    static std::string TagBytes(const ID3v1Record& record);

private:
    void SetField(std::string& field, std::string_view text, size_t width);
    void ReportError();

    std::string fileName_;
    bool tagFound_ = false;
    ID3v1Record record_;
    std::string lastError_;
};

}  // namespace tavrik
