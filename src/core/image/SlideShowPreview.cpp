/*
 * Builds the dry run for the slide show. BindSlideShowPreview plans the show and runs the checks
 * that apply before anything is written. It then captures one shared ShowPreview state in the
 * returned callback. Each call describes one queued file: files that are no pictures are reported,
 * a picture named again is reported once, and the first picture described also carries the list of
 * files every show writes. Paths are listed one a line, and each is checked for writing where the
 * target folder already exists. Because firstCall and sharedGiven flip on first use, what a call
 * prints depends on the calls before it.
 */
#include "image/SlideShowPreview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include "base/Errors.h"
#include "image/ImagePreview.h"
#include "image/SlideShow.h"
#include "imaging/ImageHeader.h"
#include "platform/FdIo.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/WriteCheck.h"

namespace tavrik {

namespace {

// Takes the part after the last slash, or the whole path when it has none. For example
// "pics/a.jpg" gives "a.jpg", and "pics/" gives "".
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True only when stat succeeds and the entry is a directory. A missing path or a plain file gives
// false.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file the show copies must open for reading, as the copy opens it.
void CheckReadable(const std::string& path) {
    // Opened and closed at once, only to see whether open fails; errno supplies the reason in the
    // message.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file %s: %s", {path, SystemReason(errno)});
    ::close(fd);
}

// The folder is there, or can be made under the nearest folder that is.
void CheckFolderCanBeMade(const std::string& folder) {
    // Trailing slashes are trimmed so that stat and FolderOf see "out" for "out//". The size check
    // keeps "/" itself.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    // An existing entry passes only if it is a folder; a plain file in its place fails with
    // EEXIST.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            Fail("Cannot create folder %s: %s", {folder, SystemReason(EEXIST)});
        return;
    }
    // Walks up through FolderOf until stat succeeds or the walk reaches "/" or ".".
    std::string parent = FolderOf(path);
    while (::stat(parent.c_str(), &st) != 0 && parent != "/" && parent != ".") {
        parent = FolderOf(parent);
    }
    // The nearest ancestor must be a folder that grants write and search permission, since both
    // are needed to create entries in it; access supplies errno for the message.
    if (!S_ISDIR(st.st_mode)) Fail("Cannot create folder %s: %s", {folder, SystemReason(ENOTDIR)});
    if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        Fail("Cannot create folder %s: %s", {folder, SystemReason(errno)});
    }
}

// The size checks of a picture the show scales into `copy`, with the generator's error.
void CheckScalable(const std::string& picture, const std::string& copy,
                   const ResizeRequest& request) {
    // Any TavrikError from the size checks is reported again through Fail, with the picture named
    // in front.
    try {
        PreviewResizedSize(picture, request, copy);
    } catch (const TavrikError& e) {
        Fail("The picture %s could not be scaled for the slide show: %s", {picture, e.what()});
    }
}

// What the dry run needs from one queued file to the next.
struct ShowPreview {
    // The result of PlanSlideShow, with the settings, target folder and picture list that every
    // method reads.
    SlideShowPlan plan;
    // Whether the target folder existed at bind time; this decides whether listed files are
    // checked for writing.
    bool targetExists = false;
    std::map<std::string, int> pictureIndex;  // absolute path -> position in the show
    // Positions already described, so a picture queued twice lists its files only once.
    std::set<int> shown;
    // Set once the shared files have been listed, so they appear with exactly one picture.
    bool sharedGiven = false;
    // True until the first Describe call, which lets an empty show still list its shared files
    // once.
    bool firstCall = true;

    // A file the show writes into its folder: listed, and checked where the folder is there.
    void Add(std::string& lines, const std::string& path) const {
        // Writability is checked only in an existing folder. Otherwise the files would be new, in
        // a folder that CheckFolderCanBeMade has already judged creatable.
        if (targetExists) CheckWritable(path);
        lines += path + "\n";
    }

    std::string SharedFiles() const {
        const SlideShowSettings& s = plan.settings;
        const std::string& t = plan.target;
        std::string lines;
        // A website gets an optional index.html plus the navigation images; any other kind gets
        // the viewer, piclist.txt and settings.ini.
        if (s.kind == SlideShowKind::Website) {
            if (s.createIndex) Add(lines, t + "index.html");
            // navpics is tested on its own, because the subfolder can be missing even where the
            // target exists.
            const bool navExists = IsFolder(t + "navpics");
            for (const std::string& nav : SlideShowNavigationImages()) {
                if (navExists) CheckWritable(t + "navpics/" + nav);
                lines += t + "navpics/" + nav + "\n";
            }
        } else {
            Add(lines, t + kSlideShowViewerName);
            Add(lines, t + "piclist.txt");
            Add(lines, t + "settings.ini");
        }
        return lines;
    }

    std::string PictureFiles(const std::string& picture, int index) const {
        const SlideShowSettings& s = plan.settings;
        const std::string& t = plan.target;
        const std::string name = NameOf(picture);
        // Every picture must be readable, whatever the kind, before its files are listed.
        CheckReadable(picture);
        std::string lines;
        // A standalone show copies the picture under its own name and nothing more.
        if (s.kind == SlideShowKind::Standalone) {
            Add(lines, t + name);
            return lines;
        }
        // Thumbnails named "small_" plus the file name are made only when an index page is wanted.
        if (s.createIndex) {
            CheckScalable(picture, t + "small_" + name, SlideShowThumbnailRequest());
            Add(lines, t + "small_" + name);
        }
        // The header size decides whether the picture is scaled into the box; the scale check runs
        // only then, but the copy is listed either way.
        const ImageSize header = ReadImageSize(picture);
        if (SlideShowScalesPicture(s, header.width, header.height)) {
            CheckScalable(picture, t + name,
                          SlideShowBoxRequest(s.boxWidth, s.boxHeight, s.filter));
        }
        Add(lines, t + name);
        // Each website picture also gets a page named by its position in the show; position 0
        // gives "0.html".
        Add(lines, t + std::to_string(index) + ".html");
        return lines;
    }

    FilePreview Describe(const std::string& path) {
        FilePreview preview;
        preview.status = FileStatus::Unchanged;  // the queued files are only read
        // The old value is kept before clearing it, so only the very first call can take the
        // branch below.
        const bool first = firstCall;
        firstCall = false;
        const auto found = pictureIndex.find(AbsolutePath(path));
        if (found == pictureIndex.end()) {
            preview.text = path + ": not a picture; left out of the show\n";
            // With no pictures in the plan, no call would ever reach the shared list. The first
            // call therefore lists it, even for a file that is left out.
            if (first && plan.pictures.empty()) preview.text += SharedFiles();
            return preview;
        }
        const int index = found->second;
        // A failed insert means this position was described before.
        if (!shown.insert(index).second) {
            preview.text = path + ": named twice; shown once\n";
            return preview;
        }
        // Shared files go with the first picture described, which need not be plan.pictures[0].
        if (!sharedGiven) {
            preview.text += SharedFiles();
            sharedGiven = true;
        }
        preview.text += PictureFiles(plan.pictures[index], index);
        return preview;
    }
};

}  // namespace

// The order matters. Planning and refusal come first, then the folder check, and only then is
// targetExists read. The program's navigation images or viewer are checked last, before the
// callback is built.
PreviewCallback BindSlideShowPreview(const std::string& block,
                                     const std::vector<std::string>& files) {
    // Held in a shared_ptr, so every copy of the returned callback updates the same state.
    auto state = std::make_shared<ShowPreview>();
    state->plan = PlanSlideShow(block, files);
    RefuseFilesInTheWay(state->plan);
    CheckFolderCanBeMade(state->plan.target);
    state->targetExists = IsFolder(state->plan.target);
    if (state->plan.settings.kind == SlideShowKind::Website) {
        for (const std::string& nav : SlideShowNavigationImages()) {
            CheckReadable(NavigationImageSource(nav));
        }
    } else {
        CheckReadable(ViewerProgram());
    }
    for (size_t i = 0; i < state->plan.pictures.size(); ++i) {
        // emplace keeps the first position if the plan lists a path twice.
        state->pictureIndex.emplace(state->plan.pictures[i], static_cast<int>(i));
    }
    return [state](const std::string& path) { return state->Describe(path); };
}

}  // namespace tavrik
