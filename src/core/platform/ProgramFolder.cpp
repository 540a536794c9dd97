#include "platform/ProgramFolder.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/SafeFile.h"

namespace tavrik {

namespace {

std::mutex g_mutex;
std::string g_programFolder;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

}  // namespace

std::string ProgramFolder() {
    std::lock_guard lock(g_mutex);
    if (g_programFolder.empty()) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        g_programFolder = n > 0 ? FolderOf(std::string(buf, static_cast<size_t>(n))) : ".";
    }
    return g_programFolder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_programFolder = folder;
}

std::string UserConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    return HomeFolder() + "/.config";
}

std::string UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::string(xdg) + "/tavrik";
    }
    return HomeFolder() + "/.local/share/tavrik";
}

}  // namespace tavrik
