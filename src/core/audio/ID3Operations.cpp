#include "audio/ID3Operations.h"

#include "audio/MP3Tag.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "platform/SafeFile.h"

namespace tavrik {

std::string EditID3TagsCallback(const std::string& path, const std::string& block) {
    // A tag appended to a picture or a page would damage it.
    if (RegularFileExists(path) && !HasMp3Content(path)) {
        Fail(
            "%s is not an MP3 file (it starts with neither an MPEG audio frame nor an ID3v2 tag); "
            "no tag was written.",
            {path});
    }
    TMP3Tag tag;
    // Reading fills the fields that stay; a missing or untagged file is no error here.
    tag.SetFileName(path);
    if (ParamFlag(block, "ARTIST")) tag.SetArtist(ParamValue(block, "ARTIST_VALUE"));
    if (ParamFlag(block, "ALBUM")) tag.SetAlbum(ParamValue(block, "ALBUM_VALUE"));
    if (ParamFlag(block, "YEAR")) tag.SetYear(ParamValue(block, "YEAR_VALUE"));
    if (ParamFlag(block, "GENRE")) tag.SetGenre(ParseInteger(ParamValue(block, "GENRE_VALUE")));
    if (ParamFlag(block, "COMMENT")) tag.SetComment(ParamValue(block, "COMMENT_VALUE"));
    tag.WriteTag();
    return path;
}

std::string RemoveID3TagsCallback(const std::string& path, const std::string& /*block*/) {
    TMP3Tag tag;
    tag.SetFileName(path);
    tag.RemoveTag();
    return path;
}

}  // namespace tavrik
