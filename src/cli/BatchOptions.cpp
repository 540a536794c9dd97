/*
 * Holds the table of tavrik-batch options and the lookups over it: by exact long name or a
 * two-character dash and short letter, a nearest long name by edit distance for suggesting a
 * correction, and whether an option's argument names a path. Each row gives the long name, the
 * short letter (0 for none), the argument word, a one-line summary, a longer help text that may be
 * empty, and whether the option belongs to a run, to undo or to any request. The lookups only read
 * the table and return pointers and views into it, which stay valid for the whole program.
 */
#include "BatchOptions.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavrik {

namespace {

// Lookups walk the rows in this order and return the first that matches; long names and short
// letters are each distinct here, so the order only matters to whoever lists them.
constexpr BatchOption kOptions[] = {
    {"--undo-archive", 0, "FILE",
     "archive the files (or names) first; 'tavrik-batch undo FILE' restores them",
     "The snapshot is written before the first file changes; undo puts the files back, with "
     "their times. An operation that cannot be undone refuses this option. FILE must not exist "
     "yet (see --replace-archive) or be a regular file; a pipe, device, socket, folder or a link "
     "to one is refused.",
     kForRun},
    {"--replace-archive", 0, "", "let --undo-archive replace an existing archive",
     "Without it an existing FILE of --undo-archive is refused, so that a second run never "
     "replaces the archive of the first.",
     kForRun},
    {"--files-from", 0, "FILE", "read more file names from FILE ('-': standard input)",
     "The names, one a line (or ended by NUL bytes with --null), follow the files given on the "
     "command line, so any list runs as one batch with one undo archive. Names are taken as "
     "written: a name starting with a dash is a file.",
     kForRun},
    {"--null", '0', "", "with --files-from: names end with a NUL byte, not a line end",
     "For lists made by find -print0; a name may then hold any byte but NUL, a line end too.",
     kForRun},
    {"--dry-run", 'n', "",
     "change nothing; print what would change (diff, old -> new, image sizes, tag fields, "
     "slide show files)",
     "No file, time, archive, folder or name changes. Every operation can be previewed: page "
     "operations print a unified diff, renamings OLD -> NEW, image operations the sizes and "
     "formats before and after, tag operations the fields that would change and a slide show "
     "the files it would write. The checks are those of a real run, and so is the exit status.",
     kForRun},
    {"--verbose", 'v', "", "one line per file saying what happened to it",
     "Prints PATH: changed, unchanged, skipped (REASON) or failed (REASON) for every file as the "
     "run comes to it.",
     kForRun},
    {"--quiet", 'q', "", "no status lines", "", kForAny},
    {"--keep-going", 0, "", "report a failing file and go on; summary at the end",
     "A failing file is reported (tavrik-batch: PATH: left unchanged (REASON)); the summary "
     "line counts the files changed, unchanged, skipped and failed, and the exit status is 1 "
     "when any failed.",
     kForRun},
    {"--report", 0, "FILE", "write what happened to every file as JSON ('-': standard output)",
     "The document names the operation, the start time, the counts of files changed, "
     "unchanged, skipped and failed and, for every named file, its path, the path afterwards, "
     "its status, the reason and its size before and after. It is written also when the run "
     "stops early; files never reached are skipped, reason not reached. A name that is not "
     "UTF-8 is written with U+FFFD for each bad byte and given whole, base64-encoded, in "
     "path_bytes (new_path_bytes). With '-' the document goes to standard output and the status "
     "lines to standard error. FILE must not exist or be a regular file.",
     kForRun},
    {"--keep-dates", 0, "", "rewritten files keep their modification time", "", kForRun},
    {"--line-ends", 0, "crlf|keep", "rewritten pages get CR LF lines (default) or keep their own",
     "keep: each line keeps the line end it had and a last line without one stays so; lines the "
     "operation adds take the page's most common line end.",
     kForRun},
    {"--recursive", 'r', "", "walk folders given as FILE (hidden entries and folder links skipped)",
     "The files under a folder are taken in path order. Without it a folder is skipped and "
     "named.",
     kForRun},
    {"--mask", 0, "MASK", "with --recursive: only files whose name matches (default *)", "",
     kForRun},
    {"--jobs", 0, "N", "files worked on at once (1 to 256; default: one per core)",
     "Files are still put in place, reported and stopped at in the order given, exactly as one "
     "at a time.",
     kForRun},
    {"--max-pixels", 0, "N", "refuse pictures over N pixels (default 128 megapixels)", "", kForRun},
    {"--memory-limit", 0, "SIZE",
     "memory budget shared by the workers for pictures (default a third of the machine's memory)",
     "SIZE is a number of bytes, or a number followed by K, M or G.", kForRun},
    {"--force", 0, "", "restore files changed since the run too",
     "Without it undo restores nothing when a file holds work newer than the run, and names it.",
     kForUndo},
    {"--into", 0, "DIR", "restore under DIR instead of the archive's own folder", "", kForUndo},
    {"--list", 0, "", "list every operation with its keys", "", kForAny},
    {"--help", 'h', "", "print this help", "", kForAny},
    {"--version", 0, "", "print the version", "", kForAny},
};

// Levenshtein distance, small words only.
size_t EditDistance(std::string_view a, std::string_view b) {
    // Keeps one row of the distance table: before step i, row[j] is the distance between the first
    // i-1 characters of a and the first j of b. "--jobz" against "--jobs" ends at 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Saves the previous row's first cell before it is overwritten, as the diagonal for j = 1.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Deletion, insertion, or substitution that costs nothing when the two characters are
            // equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            // The old value of this cell is the diagonal of the next one.
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// A view over the static table, in table order.
std::span<const BatchOption> BatchOptions() {
    return kOptions;
}

// "--dry-run" and "-n" both find the same row; "-nv" and "--report=x" match nothing here, since
// names compare whole and a short form must be exactly two characters.
const BatchOption* FindBatchOption(std::string_view word) {
    for (const BatchOption& o : kOptions) {
        if (word == o.name) return &o;
        // Rows with shortName 0 are never matched this way; "-0" still finds --null, whose letter
        // is the character '0'.
        if (o.shortName != 0 && word.size() == 2 && word[0] == '-' && word[1] == o.shortName)
            return &o;
    }
    return nullptr;
}

std::string_view NearestBatchOption(std::string_view word) {
    // "--report=x" is compared as "--report".
    word = word.substr(0, word.find('='));
    std::string_view best;
    size_t bestDistance = 0;
    // Ties keep the earlier row, because only a strictly smaller distance replaces the best.
    for (const BatchOption& o : kOptions) {
        const size_t d = EditDistance(word, o.name);
        if (best.empty() || d < bestDistance) {
            best = o.name;
            bestDistance = d;
        }
    }
    // A word far from every option suggests none.
    if (bestDistance > std::max<size_t>(2, word.size() / 3)) return {};
    return best;
}

bool TakesPath(const BatchOption& option) {
    // Only FILE and DIR; MASK, N, SIZE and crlf|keep are not paths.
    return option.argument == "FILE" || option.argument == "DIR";
}

}  // namespace tavrik
