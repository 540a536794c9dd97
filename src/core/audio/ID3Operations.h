#pragma once

#include <string>

namespace tavrik {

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
