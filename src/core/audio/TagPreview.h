#pragma once

#include <string>
#include <string_view>

#include "engine/Queue.h"

namespace tavrik {

// Dry runs of the tag operations: each reads the file with the tag code the run uses, makes the
// checks the run makes (a file that is no MP3 or Ogg Vorbis stream, one that cannot be read or
// written) and describes, one line a field, what would change: `FIELD: "old" -> "new"`, a
// field the file lacks as (none), one that goes as (removed). A file in which nothing would
// change is Unchanged and says so; a file that is not there is Skipped, as nothing is written.

// Edit ID3 Tags: the ID3v1 fields (TITLE, ARTIST, ALBUM, YEAR, COMMENT, GENRE by name).
FilePreview PreviewEditID3Tags(const std::string& path, const std::string& block);

// Remove ID3 Tags: the tag that would be cut off, with its fields.
FilePreview PreviewRemoveID3Tags(const std::string& path, const std::string& block);

// Edit Ogg Vorbis Comments: the comments by name. The whole stream is read, as the run reads
// it, so a damaged file fails here too; nothing is written.
FilePreview PreviewEditOggComments(const std::string& path, const std::string& block);

// A tag's text in double quotes, with \, " and control bytes escaped (\\, \", \xNN).
std::string QuotedTagText(std::string_view text);

}  // namespace tavrik
