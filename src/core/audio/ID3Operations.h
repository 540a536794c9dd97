#pragma once

#include <string>

#include "audio/MP3Tag.h"

namespace tavrik {

// The tag "Edit ID3 Tags" writes to the file: its own tag (or a new one titled after the file)
// with the block's flagged fields set. Throws TavrikError for a file that exists but holds no
// MP3 audio, or cannot be read.
TMP3Tag EditedID3Tag(const std::string& path, const std::string& block);

// File pass of "Edit ID3 Tags": sets the flagged fields (ARTIST, ALBUM, YEAR, GENRE, COMMENT,
// each with its _VALUE key) in the file's ID3v1 tag, keeping the others; returns the path.
std::string EditID3TagsCallback(const std::string& path, const std::string& block);

// File pass of "Remove ID3 Tags": cuts the file's ID3v1 tag off; returns the path.
std::string RemoveID3TagsCallback(const std::string& path, const std::string& block);

// The key names of the edit-id3-tags block: a flag per field and its value.
struct ID3TagKeys {
    static constexpr const char* kArtist = "ARTIST";
    static constexpr const char* kArtistValue = "ARTIST_VALUE";
    static constexpr const char* kAlbum = "ALBUM";
    static constexpr const char* kAlbumValue = "ALBUM_VALUE";
    static constexpr const char* kYear = "YEAR";
    static constexpr const char* kYearValue = "YEAR_VALUE";
    static constexpr const char* kGenre = "GENRE";
    static constexpr const char* kGenreValue = "GENRE_VALUE";
    static constexpr const char* kComment = "COMMENT";
    static constexpr const char* kCommentValue = "COMMENT_VALUE";
};

}  // namespace tavrik
