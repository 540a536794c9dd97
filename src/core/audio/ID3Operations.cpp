#include "audio/ID3Operations.h"

#include "audio/MP3Tag.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "platform/SafeFile.h"

namespace tavrik {

TMP3Tag EditedID3Tag(const std::string& path, const std::string& block) {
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
    if (ParamFlag(block, ID3TagKeys::kArtist)) tag.SetArtist(ParamValue(block, ID3TagKeys::kArtistValue));
    if (ParamFlag(block, ID3TagKeys::kAlbum)) tag.SetAlbum(ParamValue(block, ID3TagKeys::kAlbumValue));
    if (ParamFlag(block, ID3TagKeys::kYear)) tag.SetYear(ParamValue(block, ID3TagKeys::kYearValue));
    if (ParamFlag(block, ID3TagKeys::kGenre)) tag.SetGenre(ParseInteger(ParamValue(block, ID3TagKeys::kGenreValue)));
    if (ParamFlag(block, ID3TagKeys::kComment)) tag.SetComment(ParamValue(block, ID3TagKeys::kCommentValue));
    return tag;
}

std::string EditID3TagsCallback(const std::string& path, const std::string& block) {
    TMP3Tag tag = EditedID3Tag(path, block);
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
