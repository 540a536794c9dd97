/*
 * Finds the running program's folder, decides whether it runs from an installed prefix layout, and
 * derives the data folder, viewer program and per-user XDG folders from that. The program folder
 * is worked out once from /proc/self/exe and cached under a mutex, and SetProgramFolder replaces
 * it. ProgramIsInstalled, DataFolder, ViewerProgram and MayWriteProgramFolder all go through
 * ProgramFolder, so such a replacement changes each of their answers.
 */
#include "platform/ProgramFolder.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/SafeFile.h"

// The installed layout below the prefix; the install rules use the same folders.
#ifndef TAVRIK_INSTALL_DATA_DIR
#define TAVRIK_INSTALL_DATA_DIR "share/tavrik"
#endif
#ifndef TAVRIK_INSTALL_VIEWER
#define TAVRIK_INSTALL_VIEWER "lib/tavrik/tavrik-slideshow"
#endif

namespace tavrik {

namespace {

std::mutex g_mutex;
std::string g_programFolder;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    // Last resort when neither HOME nor the password entry names a folder.
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* belowHome) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return xdg;
    return HomeFolder() + "/" + belowHome;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// <prefix>/<relative> for a program in <prefix>/bin.
std::string BesidePrefix(const std::string& programFolder, const char* relative) {
    std::string prefix = FolderOf(programFolder);
    // For a program in "/bin" the prefix is "/", cleared so that "/share/tavrik" results rather
    // than "//share/tavrik".
    if (prefix == "/") prefix.clear();
    return prefix + "/" + relative;
}

}  // namespace

std::string ProgramFolder() {
    std::lock_guard lock(g_mutex);
    if (g_programFolder.empty()) {
        char buf[PATH_MAX];
        // readlink adds no terminating NUL, so the string is built from the returned length; when
        // it fails, the folder falls back to ".".
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        g_programFolder = n > 0 ? FolderOf(std::string(buf, static_cast<size_t>(n))) : ".";
    }
    return g_programFolder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_programFolder = folder;
}

bool ProgramIsInstalled() {
    const std::string program = ProgramFolder();
    const size_t slash = program.find_last_of('/');
    // The last component must be exactly "bin" and the data folder must exist beside it:
    // "/usr/bin" counts only when "/usr/share/tavrik" is a folder.
    return slash != std::string::npos &&
           program.compare(slash + 1, std::string::npos, "bin") == 0 &&
           IsFolder(BesidePrefix(program, TAVRIK_INSTALL_DATA_DIR));
}

std::string DataFolder() {
    const std::string program = ProgramFolder();
    return ProgramIsInstalled() ? BesidePrefix(program, TAVRIK_INSTALL_DATA_DIR) : program;
}

std::string ViewerProgram() {
    const std::string program = ProgramFolder();
    return ProgramIsInstalled() ? BesidePrefix(program, TAVRIK_INSTALL_VIEWER)
                                : program + "/slideshow.exe";
}

bool MayWriteProgramFolder(const std::string& folder) {
    return !ProgramIsInstalled() && ::access(folder.c_str(), W_OK) == 0;
}

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share") + "/tavrik";
}

std::string UserCacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", ".cache") + "/tavrik";
}

bool MakeUserFolder(const std::string& folder) {
    if (IsFolder(folder)) return true;
    const std::string parent = FolderOf(folder);
    // The recursion stops at "/" (whose FolderOf is itself) or at "." for a relative path.
    if (parent != folder && parent != "." && !MakeUserFolder(parent)) return false;
    // EEXIST is accepted only when a folder now stands there, as when another process created it
    // meanwhile.
    return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(folder));
}

}  // namespace tavrik
