/*
 * Builds a slide show from a list of files in a target folder: either a website of HTML pages with
 * scaled copies, navigation images and an optional thumbnail index, or byte copies of the pictures
 * with a viewer program, a picture list and an INI file. GenerateSlideShow plans first with
 * PlanSlideShow, which reads the settings, picks and deduplicates the pictures and refuses name
 * clashes. It then refuses files already in the way, and only after that creates the folder and
 * writes. For a website, OrderedWork prepares each copy on worker threads, while the calling
 * thread commits the staged copies in picture order and writes the pages. Progress wraps the
 * optional observer, so reports do nothing without one.
 */
#include "image/SlideShow.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "base/Errors.h"
#include "base/HtmlEscaping.h"
#include "base/NumberText.h"
#include "engine/OrderedWork.h"
#include "engine/ParamBlock.h"
#include "engine/StatusText.h"
#include "files/Renaming.h"
#include "image/ResizeImage.h"
#include "imaging/Image.h"
#include "imaging/ImageHeader.h"
#include "imaging/ResampleFilter.h"
#include "platform/FdIo.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

namespace fs = std::filesystem;

namespace {

// Copied into navpics in this order, and listed in that same order by SlideShowOutputs through
// SlideShowNavigationImages.
constexpr const char* kNavigationImages[] = {"index.png", "first.png", "previous.png", "next.png",
                                             "last.png"};

// The filter names in table order, so the FILTER choice's position is the filter number that
// ReadSlideShowSettings parses and checks.
std::vector<std::string> FilterNames() {
    std::vector<std::string> names;
    for (const auto& f : ResampleFilters()) names.emplace_back(f.name);
    return names;
}

// Only '/' separates folders here; a path with no slash is returned whole, and "x/" gives an empty
// name.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a file to be copied; throws naming it when it cannot be opened.
FILE* OpenToCopy(const std::string& from) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) Fail("Cannot open file %s: %s", {from, SystemReason(errno)});
    return in;
}

// Closes a file read to the end; throws when a read failed on the way.
void CloseCopied(FILE* in, const std::string& from) {
    // ferror and errno are read before fclose, which could change errno, so the message gives the
    // read's own reason.
    const bool readError = std::ferror(in) != 0;
    const int readErrno = errno;
    std::fclose(in);
    if (readError) Fail("Cannot read file %s: %s", {from, SystemReason(readErrno)});
}

// Copies a file byte for byte, creating or replacing the destination without ever leaving it
// half-written. `mode` sets the destination's permission bits when given.
void CopyFileBytes(const std::string& from, const std::string& to,
                   std::optional<mode_t> mode = std::nullopt) {
    FILE* in = OpenToCopy(from);
    SafeFileWriter writer(to);
    // When the writer failed to start, the loop never runs and the failure is thrown by
    // ThrowFailure after the source is closed.
    bool ok = writer.Ok();
    char buffer[1 << 16];
    size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = writer.Append(buffer, n);
    // A read error throws here, before Commit, so a partly read source is never committed as the
    // destination.
    CloseCopied(in, from);
    if (!ok || !writer.Commit(mode)) writer.ThrowFailure();
}

// The whole file, read as CopyFileBytes reads it (and failing with its messages).
std::string FileBytesToCopy(const std::string& from) {
    FILE* in = OpenToCopy(from);
    std::string bytes;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    CloseCopied(in, from);
    return bytes;
}

// Reads the start of a file: what a byte copy of it fails on first (no such file, no permission,
// a folder), without holding its content.
void CheckCopyable(const std::string& from) {
    FILE* in = OpenToCopy(from);
    // Opening a folder for reading can succeed; reading one byte makes that, and any other read
    // error, show through ferror in CloseCopied.
    std::fgetc(in);
    CloseCopied(in, from);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileSafely(path, text);
}

// The text with every `from` turned into `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The next search starts after the inserted text, so a `to` that contains `from` is not
    // replaced again: "a" to "aa" in "a/b" gives "aa/b" and then searches from position 2.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The picture scaled as the request asks for its copy `copy`. An error names the picture the
// user chose, then gives the reason as scaling the copy gives it (the dry run names the copy
// too): the picture's bytes are the copy's.
std::string ScaledPictureBytes(const std::string& picture, const std::string& copy,
                               const ResizeRequest& request) {
    try {
        // The scaler's message names the file it read, which is `picture`; that name is swapped
        // for `copy` so the reason reads as the dry run gives it.
        return ResizedImageBytes(picture, request);
    } catch (const TavrikError& e) {
        Fail("The picture %s could not be scaled for the slide show: %s",
             {picture, Replaced(e.what(), picture, copy)});
    }
}

// A picture's copy in the show, complete beside its name but not in place yet, and what its
// page tells of it.
struct StagedPictureCopy {
    // Held until the committing thread calls Commit on it; a run that stops or fails first never
    // puts it in place.
    std::unique_ptr<StagedContent> content;
    uint64_t bytes = 0;  // the copy's size
    int width = 0;       // the source's, from its header (pages only)
    int height = 0;
};

// The worker's part of a copy: the picture scaled when `scaleBy` is given, else its bytes,
// staged as `copy`. A picture that cannot be read fails as a byte copy of it would.
StagedPictureCopy StagePictureCopy(const std::string& picture, const std::string& copy,
                                   const ResizeRequest* scaleBy) {
    std::string bytes;
    // Thumbnails always pass a request; page copies pass one only when SlideShowScalesPicture says
    // the picture is scaled. Width and height stay 0 here, and the page lambda fills them in.
    if (scaleBy) {
        CheckCopyable(picture);  // the scaler reads the file itself
        bytes = ScaledPictureBytes(picture, copy, *scaleBy);
    } else {
        bytes = FileBytesToCopy(picture);
    }
    StagedPictureCopy staged;
    staged.bytes = bytes.size();
    staged.content = std::make_unique<StagedContent>(copy, bytes);
    return staged;
}

// Throws when the run was asked to stop, naming the picture it stopped before.
void StopIfRequested(const RunOptions& options, const std::string& picture,
                     const std::string& target) {
    // stopRequested may be null, in which case the run cannot be stopped and this never throws.
    if (options.stopRequested && options.stopRequested->load()) {
        Fail("Stopped before %s: the slide show in %s is not complete.", {picture, target});
    }
}

// The folder with links resolved as far as it exists, "." and ".." and trailing "/" removed.
fs::path Normalised(const std::string& folder) {
    std::error_code ec;
    // weakly_canonical resolves the leading part that exists; when it fails, the path is only
    // normalised lexically as given.
    fs::path p = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) p = fs::path(folder);
    p = p.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty file name ("/a/b/" stays "/a/b/");
    // taking the parent gives "/a/b", while the root "/" is kept as it is.
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent only works when both exist, so a target folder not yet made falls back to
    // comparing the normalised paths.
    if (fs::equivalent(a, b, ec)) return true;
    return Normalised(a) == Normalised(b);
}

// Refuses a show that would overwrite the user's pictures or its own copies.
void CheckTarget(const std::string& target, const std::vector<std::string>& pictures) {
    // Base names are compared because every copy lands directly in the target: "x/a.png" and
    // "y/a.png" would both become "a.png".
    std::set<std::string> names;
    for (const auto& p : pictures) {
        if (SameFolder(target, FolderOf(p))) {
            Fail(
                "The target folder %s holds the picture %s; choose another folder so the "
                "pictures are not overwritten. Nothing was written.",
                {target, p});
        }
        if (!names.insert(NameOf(p)).second) {
            Fail(
                "Two pictures are named %s; their copies would overwrite each other in %s. "
                "Nothing was written.",
                {NameOf(p), target});
        }
    }
}

// A picture whose thumbnail would be written over another picture's copy ("a.png" and
// "small_a.png" with an index).
void CheckThumbnailNames(const std::string& target, const std::vector<std::string>& pictures) {
    std::map<std::string, std::string> byName;
    // CheckTarget has already refused duplicate names by the time PlanSlideShow calls this, so
    // each name maps to one picture.
    for (const auto& p : pictures) byName.emplace(NameOf(p), p);
    for (const auto& p : pictures) {
        const std::string thumbnail = "small_" + NameOf(p);
        const auto other = byName.find(thumbnail);
        if (other != byName.end()) {
            Fail(
                "The thumbnail of %s and the copy of %s would both be %s in %s. Nothing was "
                "written.",
                {p, other->second, thumbnail, target});
        }
    }
}

// The viewer reads piclist.txt a line at a time: a name with a line break cannot be listed.
void CheckListableNames(const std::vector<std::string>& pictures) {
    for (const auto& p : pictures) {
        // Only the base name is checked, since piclist.txt lists names without folders.
        if (NameOf(p).find_first_of("\r\n") != std::string::npos) {
            Fail(
                "The picture %s has a line break in its name, which piclist.txt cannot hold. "
                "Nothing was written.",
                {p});
        }
    }
}

// The folder as messages name it, without the trailing "/".
std::string FolderName(const std::string& target) {
    // The size check keeps the root "/" as it is instead of turning it into an empty name.
    return target.size() > 1 && target.back() == '/' ? target.substr(0, target.size() - 1) : target;
}

// Names for a message: the first twenty, then how many more.
std::string ListedNames(const std::vector<std::string>& names) {
    // With 25 names, the text lists the first 20 and ends in " and 5 more".
    constexpr size_t kShown = 20;
    std::string text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

void MakeFolder(const std::string& folder) {
    std::error_code ec;
    // create_directories reports no error for a folder that already exists; the is_directory check
    // below still catches a path that is there but is not a folder.
    fs::create_directories(folder, ec);
    if (ec) Fail("Cannot create folder %s: %s", {folder, ec.message()});
    if (!fs::is_directory(folder)) {
        Fail("Cannot create folder %s: %s", {folder, SystemReason(ENOTDIR)});
    }
}

// Forwards to an observer that may be null; each call does nothing without one.
class Progress {
public:
    explicit Progress(IQueueObserver* observer) : o_(observer) {}
    void Set(int position, int maximum) {
        if (o_) o_->SetProgress(position, maximum);
    }
    void Status(const std::string& text) {
        if (o_) o_->SetStatus(text);
    }
    void Events() {
        if (o_) o_->ProcessEvents();
    }
    // What keeps the user interface responsive while a copy is awaited from a worker.
    std::function<void()> WhileWaiting() const {
        // Without an observer, Take gets an empty function to call while it waits.
        if (!o_) return {};
        return [o = o_] { o->KeepResponsive(); };
    }

private:
    IQueueObserver* o_;
};

// The copies of a website are worked out by the run's workers, ahead of their turn; this thread
// puts each in place in picture order, writes the pages and reports progress.
void GenerateWebsite(const SlideShowSettings& s, const std::string& t,
                     const std::vector<std::string>& pictures, Progress& progress,
                     const RunOptions& options) {
    const int n = static_cast<int>(pictures.size());
    const std::string count = std::to_string(n);
    // Both OrderedWork pools below use this worker count.
    const int jobs = options.Workers();
    const std::function<void()> whileWaiting = progress.WhileWaiting();
    if (s.createIndex) {
        progress.Set(0, n);
        // The title goes in as typed, markup and all; only names taken from files are escaped.
        std::string index =
            "<html>\r\n<head>\r\n<title>" + s.title + "</title>\r\n</head>\r\n" + "<body>\r\n" +
            "<h1>" + s.title + "</h1>" +
            "<table bgcolor=\"black\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>" +
            "<table cellspacing=\"2\" cellpadding=\"3\">";
        int column = 0;
        // Declared before `thumbnails`, whose workers hold it by reference, so it outlives every
        // worker.
        const ResizeRequest thumbRequest = SlideShowThumbnailRequest();
        OrderedWork<StagedPictureCopy> thumbnails(
            n, jobs,
            [&](int i) {
                return StagePictureCopy(pictures[i], t + "small_" + NameOf(pictures[i]),
                                        &thumbRequest);
            },
            options.stopRequested);
        for (int i = 0; i < n; ++i) {
            const std::string name = NameOf(pictures[i]);
            // Checked before the markup is built and again after Take, so a stop raised while
            // waiting for a worker is seen before that copy is committed.
            StopIfRequested(options, pictures[i], t);
            progress.Status(
                FormatMessage("Creating index: image %d of %d", {std::to_string(i + 1), count}));
            if (column == 0) index += "<tr>";
            index +=
                "<td valign=\"middle\" align=\"center\" bgcolor=\"white\" width=\"100\" "
                "height=\"100\">";
            index += "<a href=\"" + std::to_string(i) + ".html\"><img src=\"" +
                     PercentEncodedPath("small_" + name) + "\" alt=\"\" border=\"0\"></a>";
            index += "</td>";
            // Blocks until worker i has staged the thumbnail, calling whileWaiting meanwhile; an
            // error from the worker would come out here, in picture order.
            const StagedPictureCopy thumb = thumbnails.Take(i, whileWaiting);
            StopIfRequested(options, pictures[i], t);
            thumb.content->Commit();
            ++column;
            // COLUMNS was already checked by ReadSlideShowSettings when the index is on, so this
            // parse is not expected to fail here. With 4 columns, rows close after thumbnails 4,
            // 8, and so on.
            if (column == ParseInteger(s.columns)) {
                index += "</tr>";
                column = 0;
            }
            progress.Set(i + 1, n);
            progress.Events();
        }
        index += "</table></td></tr>";
        index += "</table>";
        index += "</body>\r\n</html>\r\n";
        // Resets the bar before the index page is written and the navigation images are copied;
        // index.html is written only after every thumbnail is in place.
        progress.Set(0, n);
        WriteText(t + "index.html", index);
    }

    MakeFolder(t + "navpics");
    // Copied on this thread, one after another, into the navpics folder made just before.
    for (const std::string& nav : SlideShowNavigationImages()) {
        CopyFileBytes(NavigationImageSource(nav), t + "navpics/" + nav);
    }

    progress.Set(0, n);
    const ResizeRequest pictureRequest = SlideShowBoxRequest(s.boxWidth, s.boxHeight, s.filter);
    OrderedWork<StagedPictureCopy> copies(
        n, jobs,
        [&](int i) {
            // Runs on a worker: the header's width and height decide the scaling and are what the
            // page shows, so the dimensions are the source's even when the copy is scaled.
            const int width = ReadImageWidth(pictures[i]);
            const int height = ReadImageHeight(pictures[i]);
            const bool scaled = SlideShowScalesPicture(s, width, height);
            StagedPictureCopy copy = StagePictureCopy(pictures[i], t + NameOf(pictures[i]),
                                                      scaled ? &pictureRequest : nullptr);
            copy.width = width;
            copy.height = height;
            return copy;
        },
        options.stopRequested);
    for (int i = 0; i < n; ++i) {
        // The name is the user's file's, not markup: escaped as text, percent-encoded as a link.
        const std::string name = HtmlEscaped(NameOf(pictures[i]));
        const std::string link = PercentEncodedPath(NameOf(pictures[i]));
        // The same navigation markup goes above and below the picture.
        const std::string nav = SlideShowNavigation(i, n, s.createIndex);
        StopIfRequested(options, pictures[i], t);
        progress.Status(
            FormatMessage("Creating slideshow page %d of %d", {std::to_string(i + 1), count}));
        std::string page =
            "<html>\r\n<head>\r\n<title>" + s.title + ": " + name + "</title>\r\n</head>\r\n\r\n";
        page += "<body>\r\n";
        page += "<table width=\"100%\" height=\"100%\" border=\"1\">\r\n";
        page += nav;
        page += "<tr>\r\n";
        page += "<td align=\"center\"><img src=\"" + link + "\"></td></tr>\r\n";

        // The copy is committed before the page is written, so a page never links to a copy that
        // is not yet in place.
        const StagedPictureCopy copy = copies.Take(i, whileWaiting);
        StopIfRequested(options, pictures[i], t);
        copy.content->Commit();

        if (s.showName || s.showSize || s.showDimensions) {
            page += "<tr><td align=\"center\">\r\n";
            if (s.showName) page += name + "\r\n";
            if (s.showSize) {
                page += '(';
                // The size shown is the copy's, which for a scaled picture differs from the source
                // file's.
                page += SlideShowSizeText(copy.bytes);
                page += ")\r\n";
            }
            if (s.showDimensions) {
                page += "<br>" + std::to_string(copy.width) + "x" + std::to_string(copy.height) +
                        "\r\n";
            }
            page += "</td></tr>\r\n";
        }
        page += nav;
        page += "</table>\r\n";
        page += "</body>\r\n</html>\r\n";
        // Pages are named by position, 0.html to n-1.html, matching the links SlideShowNavigation
        // writes.
        WriteText(t + std::to_string(i) + ".html", page);
        progress.Set(i + 1, n);
        progress.Events();
    }
    progress.Set(0, n);
    progress.Status("Slideshow complete");
}

void GenerateStandalone(const SlideShowSettings& s, const std::string& t,
                        const std::vector<std::string>& pictures, Progress& progress) {
    // Runs on the calling thread with no workers and no stop checks; each picture is a plain byte
    // copy.
    const int n = static_cast<int>(pictures.size());
    progress.Set(0, n);
    std::string list;
    for (int i = 0; i < n; ++i) {
        progress.Status(FileCounter(i + 1, n) + " Creating standalone slideshow...");
        const std::string name = NameOf(pictures[i]);
        CopyFileBytes(pictures[i], t + name);
        // Line breaks in names were refused in PlanSlideShow, so each picture takes exactly one
        // CRLF-ended line.
        list += name + "\r\n";
        progress.Set(i + 1, n);
        progress.Events();
    }
    // The viewer must stay runnable after the copy.
    CopyFileBytes(ViewerProgram(), t + kSlideShowViewerName, mode_t{0755});
    WriteText(t + "piclist.txt", list);
    const IniFile ini(t + "settings.ini");
    ini.Write("GENERAL", "TITLE", s.title);
    ini.Write("GENERAL", "AUTOADVANCE", s.autoAdvance ? "1" : "0");
    // ADV_SECONDS was only parsed when AUTOADVANCE is on, so it is written only then.
    if (s.autoAdvance) ini.Write("GENERAL", "ADV_SECONDS", std::to_string(s.advanceSeconds));
    progress.Set(0, n);
}

}  // namespace

std::vector<OperationKey> SlideShowKeys() {
    // The defaults here match the fallbacks in ReadSlideShowSettings and the field defaults of
    // SlideShowSettings.
    return {
        {"KIND",
         KeyType::Text,
         "",
         "WEBSITE (a page per picture) or STANDALONE (copies for the slide show viewer); required",
         {}},
        {"TITLE", KeyType::Text, "", "the show's title", {}},
        {"TARGET_DIR", KeyType::Path, "", "the folder the show is written to (required)", {}},
        {"CREATE_INDEX", KeyType::Flag, "0", "website: 1 adds index.html with thumbnails", {}},
        IntegerKey("COLUMNS", "4", "website: thumbnails in a row of the index", 0, 1000),
        IntegerKey("WIDTH", "760", "website: width of the box pictures are fitted into", 0, 65535),
        IntegerKey("HEIGHT", "420", "website: height of the box", 0, 65535),
        {"FILTER", KeyType::Choice, "1", "website: resampling filter of the pictures",
         FilterNames()},
        {"SHOW_NAME", KeyType::Flag, "1", "website: show each picture's file name", {}},
        {"SHOW_SIZE", KeyType::Flag, "1", "website: show each picture's file size", {}},
        {"SHOW_DIMENSIONS", KeyType::Flag, "1", "website: show each picture's width x height", {}},
        {"STRETCH_SMALL",
         KeyType::Flag,
         "1",
         "website: 1 enlarges pictures smaller than the box, 0 keeps them at their size",
         {}},
        {"AUTOADVANCE",
         KeyType::Flag,
         "0",
         "standalone: advance through the pictures by itself",
         {}},
        IntegerKey("ADV_SECONDS", "5", "standalone: seconds between pictures", 0, 86400),
        {"REPLACE_EXISTING",
         KeyType::Flag,
         "0",
         "1 lets the show replace files of its names already in TARGET_DIR; 0 refuses the run "
         "before anything is written",
         {}},
    };
}

SlideShowSettings ReadSlideShowSettings(const std::string& block) {
    SlideShowSettings s;
    const std::string kind = ParamValue(block, "KIND");
    if (kind == "WEBSITE") {
        s.kind = SlideShowKind::Website;
    } else if (kind == "STANDALONE") {
        s.kind = SlideShowKind::Standalone;
    } else {
        Fail("KIND must be WEBSITE or STANDALONE, not '%s'.", {kind});
    }
    s.title = ParamValue(block, "TITLE");
    s.targetDir = ParamValue(block, "TARGET_DIR");
    if (s.targetDir.empty())
        Fail("No target folder is given for the slide show; nothing was written.");
    // An empty value takes the fallback; COLUMNS, WIDTH, HEIGHT and FILTER go through this before
    // parsing.
    auto text = [&](const char* key, const std::string& fallback) {
        std::string v = ParamValue(block, key);
        return v.empty() ? fallback : v;
    };
    // An empty value takes the fallback, and any other value but "1" is false, so "yes" turns a
    // flag off.
    auto flag = [&](const char* key, bool fallback) {
        std::string v = ParamValue(block, key);
        return v.empty() ? fallback : v == "1";
    };
    s.createIndex = flag("CREATE_INDEX", false);
    s.columns = text("COLUMNS", "4");
    s.showName = flag("SHOW_NAME", true);
    s.showSize = flag("SHOW_SIZE", true);
    s.showDimensions = flag("SHOW_DIMENSIONS", true);
    s.stretchSmall = flag("STRETCH_SMALL", true);
    s.autoAdvance = flag("AUTOADVANCE", false);
    s.replaceExisting = flag("REPLACE_EXISTING", false);
    // Each number is parsed only for the kind that uses it, so a standalone block with a bad WIDTH
    // still reads.
    if (s.kind == SlideShowKind::Website) {
        s.boxWidth = ParseInteger(text("WIDTH", "760"));
        s.boxHeight = ParseInteger(text("HEIGHT", "420"));
        s.filter = ParseInteger(text("FILTER", "1"));
        // Checked here as well as in SlideShowBoxRequest so a bad FILTER fails while the block is
        // read, before any file is touched.
        if (!FindResampleFilter(s.filter)) {
            Fail("There is no resampling filter %d (0 to 11).", {std::to_string(s.filter)});
        }
        if (s.createIndex) ParseInteger(s.columns);  // fail before anything is written
    } else if (s.autoAdvance) {
        s.advanceSeconds = ParseInteger(text("ADV_SECONDS", "5"));
    }
    return s;
}

std::vector<std::string> SlideShowPictures(const std::vector<std::string>& files) {
    std::vector<std::string> pictures;
    for (const auto& f : files) {
        // Picked by extension alone; a file with an image extension but unreadable content is
        // still kept and fails when it is copied.
        if (FormatFromExtension(SplitPath(f).extension) != ImageFormat::Unknown) {
            pictures.push_back(f);
        }
    }
    return pictures;
}

std::string SlideShowSizeText(uint64_t bytes) {
    // Integer division truncates: 1536 bytes gives "1KB", and 1048575 gives "1023KB".
    if (bytes < 1024) return std::to_string(bytes) + "Bytes";
    if (bytes < 1048576) return std::to_string(bytes / 1024) + "KB";
    return std::to_string(bytes / 1048576) + "MB";
}

// First and last always link; previous is a plain image on page 0, and next is a plain image on
// the last page. For page 2 of 5, previous links to 1.html, next to 3.html and last to 4.html. A
// one-page show has both first and last linking to 0.html.
std::string SlideShowNavigation(int i, int n, bool withIndex) {
    std::string nav = "<tr><td align=\"center\">\r\n";
    if (withIndex) {
        nav += "<a href=\"index.html\"><img src=\"navpics/index.png\" border=\"0\"></a>\r\n";
    }
    nav += "<a href=\"0.html\"><img src=\"navpics/first.png\" border=\"0\"></a>\r\n";
    if (i > 0) {
        nav += "<a href=\"" + std::to_string(i - 1) +
               ".html\"><img src=\"navpics/previous.png\" border=\"0\"></a>\r\n";
    } else {
        nav += "<img src=\"navpics/previous.png\" border=\"0\">\r\n";
    }
    if (i == n - 1) {
        nav += "<img src=\"navpics/next.png\" border=\"0\">\r\n";
    } else {
        nav += "<a href=\"" + std::to_string(i + 1) +
               ".html\"><img src=\"navpics/next.png\" border=\"0\"></a>\r\n";
    }
    nav += "<a href=\"" + std::to_string(n - 1) +
           ".html\"><img src=\"navpics/last.png\" border=\"0\"></a>\r\n";
    nav += "</td></tr>\r\n";
    return nav;
}

ResizeRequest SlideShowBoxRequest(int width, int height, int filter) {
    if (!FindResampleFilter(filter)) {
        Fail("There is no resampling filter %d (0 to 11).", {std::to_string(filter)});
    }
    ResizeRequest r;
    r.width = width;
    r.height = height;
    // Fits the picture within width x height rather than stretching it to that exact size.
    r.boundingRect = true;
    // The cast is made only after FindResampleFilter has accepted the number.
    r.filter = static_cast<ResampleFilterId>(filter);
    return r;
}

ResizeRequest SlideShowThumbnailRequest() {
    return SlideShowBoxRequest(100, 100, 1);
}

bool SlideShowScalesPicture(const SlideShowSettings& s, int width, int height) {
    // A size of 0, as an unreadable header gives, never fits, so such a picture is always scaled.
    // With a 760 x 420 box, 800 x 400 does not fit and is scaled; 600 x 400 fits and, with
    // STRETCH_SMALL off, keeps its size.
    const bool fits = width > 0 && height > 0 && width <= s.boxWidth && height <= s.boxHeight;
    return s.stretchSmall || !fits;
}

std::vector<std::string> SlideShowNavigationImages() {
    return {std::begin(kNavigationImages), std::end(kNavigationImages)};
}

std::string NavigationImageSource(const std::string& name) {
    const std::string folder = DataFolder();
    const std::string inSub = folder + "/navpics/" + name;
    // The navpics subfolder of the data folder comes first; otherwise the image is taken from the
    // data folder itself.
    return RegularFileExists(inSub) ? inSub : folder + "/" + name;
}

SlideShowPlan PlanSlideShow(const std::string& block, const std::vector<std::string>& files) {
    SlideShowPlan plan;
    plan.settings = ReadSlideShowSettings(block);
    std::set<std::string> seen;
    for (const auto& p : SlideShowPictures(files)) {
        // A picture named twice is shown once, as the queue holds a file once.
        std::string absolute = AbsolutePath(p);
        if (seen.insert(absolute).second) plan.pictures.push_back(std::move(absolute));
    }
    plan.target = AbsolutePath(plan.settings.targetDir);
    // The checks run on the target before a "/" is appended; Normalised strips a trailing "/" so
    // both forms compare alike.
    CheckTarget(plan.target, plan.pictures);
    if (plan.settings.kind == SlideShowKind::Website && plan.settings.createIndex) {
        CheckThumbnailNames(plan.target, plan.pictures);
    }
    if (plan.settings.kind == SlideShowKind::Standalone) CheckListableNames(plan.pictures);
    // Appended last because SlideShowFilesInTheWay and the generators join names straight onto the
    // target.
    if (plan.target.back() != '/') plan.target += '/';
    return plan;
}

std::vector<std::string> SlideShowOutputs(const SlideShowPlan& plan) {
    const SlideShowSettings& s = plan.settings;
    std::vector<std::string> outputs;
    // Standalone order matches GenerateStandalone: the pictures, then the viewer, piclist.txt and
    // settings.ini.
    if (s.kind == SlideShowKind::Standalone) {
        for (const auto& p : plan.pictures) outputs.push_back(NameOf(p));
        outputs.emplace_back(kSlideShowViewerName);
        outputs.emplace_back("piclist.txt");
        outputs.emplace_back("settings.ini");
        return outputs;
    }
    // Website order matches GenerateWebsite: thumbnails and index.html, then the navigation
    // images, then each copy with its page.
    if (s.createIndex) {
        for (const auto& p : plan.pictures) outputs.push_back("small_" + NameOf(p));
        outputs.emplace_back("index.html");
    }
    for (const std::string& nav : SlideShowNavigationImages()) outputs.push_back("navpics/" + nav);
    for (size_t i = 0; i < plan.pictures.size(); ++i) {
        outputs.push_back(NameOf(plan.pictures[i]));
        outputs.push_back(std::to_string(i) + ".html");
    }
    return outputs;
}

std::vector<std::string> SlideShowFilesInTheWay(const SlideShowPlan& plan) {
    const std::string folder = FolderName(plan.target);
    struct stat st {};
    // The navigation images go into a folder of their own: anything else of that name (a link
    // to a folder elsewhere among them) would take them out of the target folder.
    const std::string navpics = plan.target + "navpics";
    // lstat does not follow links, so a link named navpics counts as not a folder and is refused.
    // It is checked before the outputs because every "navpics/" name goes through it.
    if (plan.settings.kind == SlideShowKind::Website && ::lstat(navpics.c_str(), &st) == 0 &&
        !S_ISDIR(st.st_mode)) {
        Fail(
            "navpics is already in %s and is not a folder; the slide show puts its navigation "
            "images in a folder of that name and does not replace it. Nothing was written.",
            {folder});
    }
    std::vector<std::string> found;
    for (const std::string& name : SlideShowOutputs(plan)) {
        const std::string path = plan.target + name;
        // lstat again, so a link of an output's name fails the regular-file check below rather
        // than being followed.
        if (::lstat(path.c_str(), &st) != 0) {
            // Not there, or its folder is not (the target or navpics is made later).
            if (errno == ENOENT || errno == ENOTDIR) continue;
            Fail("Cannot check whether %s exists: %s. Nothing was written.",
                 {path, SystemReason(errno)});
        }
        // Refused even when REPLACE_EXISTING=1: the caller only decides about regular files
        // returned in the list.
        if (!S_ISREG(st.st_mode)) {
            Fail(
                "%s is already in %s and is not a regular file; the slide show does not replace "
                "it. Nothing was written.",
                {name, folder});
        }
        // Replacing keeps hard links shared, so it would write through to the other names
        // (one of them may be the picture itself).
        if (st.st_nlink > 1) {
            Fail(
                "%s is already in %s and has other hard links, which replacing it would change "
                "too; the slide show does not replace it. Nothing was written.",
                {name, folder});
        }
        found.push_back(name);
    }
    return found;
}

void RefuseFilesInTheWay(const SlideShowPlan& plan) {
    const std::vector<std::string> found = SlideShowFilesInTheWay(plan);
    // An empty list, or REPLACE_EXISTING=1, lets the run go on; the throws inside
    // SlideShowFilesInTheWay still apply either way.
    if (found.empty() || plan.settings.replaceExisting) return;
    const std::string folder = FolderName(plan.target);
    if (found.size() == 1) {
        Fail(
            "The slide show would replace %s, which already exists in %s. Nothing was written "
            "(REPLACE_EXISTING=1 lets it replace the file).",
            {found[0], folder});
    }
    Fail(
        "The slide show would replace %d files that already exist in %s: %s. Nothing was "
        "written (REPLACE_EXISTING=1 lets it replace them).",
        {std::to_string(found.size()), folder, ListedNames(found)});
}

std::vector<std::string> SlideShowFilesToReplace(const std::string& block,
                                                 const std::vector<std::string>& files) {
    // Plans and checks without writing anything, so the same refusals that GenerateSlideShow would
    // make come out here first.
    return SlideShowFilesInTheWay(PlanSlideShow(block, files));
}

void GenerateSlideShow(const std::string& block, const std::vector<std::string>& files,
                       IQueueObserver* observer, const RunOptions& options) {
    // Planning and the check for files in the way come before MakeFolder, so a refused show leaves
    // the disk untouched, target folder included.
    const SlideShowPlan plan = PlanSlideShow(block, files);
    RefuseFilesInTheWay(plan);
    MakeFolder(plan.target);
    Progress progress(observer);
    if (plan.settings.kind == SlideShowKind::Website) {
        GenerateWebsite(plan.settings, plan.target, plan.pictures, progress, options);
    } else {
        GenerateStandalone(plan.settings, plan.target, plan.pictures, progress);
    }
}

}  // namespace tavrik
