#pragma once

#include <istream>
#include <string>
#include <vector>

#include "engine/RunReport.h"

namespace tavrik {

struct BatchRequest;

// A path the command line or a list named, as the run takes it.
struct NamedFile {
    std::string given;    // as written
    std::string path;     // absolute
    std::string leftOut;  // why it is not queued ("not found", ...); empty when it is
};

// Reads the names of a --files-from list: NUL-ended with `nullNames`, else one a line. Empty
// names are dropped; "-" reads `in`. False with `error` set when the list cannot be read.
bool ReadFileList(const std::string& source, bool nullNames, std::istream& in,
                  std::vector<std::string>& names, std::string& error);

// Every file of a run in the order named, once each: the command line's files, then those of the
// lists; with --recursive a folder is replaced by the files under it. A missing path, or a folder
// without --recursive, is kept with the reason it is left out. False with `error` set when a list
// or a folder cannot be read.
bool CollectNamedFiles(const BatchRequest& r, std::istream& in, std::vector<NamedFile>& named,
                       std::string& error);

// The report of the queued files with the left-out ones put back in their places.
RunReport WithLeftOutFiles(RunReport queued, const std::vector<NamedFile>& named);

}  // namespace tavrik
