#pragma once

#include <string>

namespace tavrik {

// File pass of "Edit ID3 Tags": sets the flagged fields (ARTIST, ALBUM, YEAR, GENRE, COMMENT,
// each with its _VALUE key) in the file's ID3v1 tag, keeping the others; returns the path.
std::string EditID3TagsCallback(const std::string& path, const std::string& block);

// File pass of "Remove ID3 Tags": cuts the file's ID3v1 tag off; returns the path.
std::string RemoveID3TagsCallback(const std::string& path, const std::string& block);

}  // namespace tavrik
