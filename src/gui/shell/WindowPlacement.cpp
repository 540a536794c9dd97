/*
 * Keeps the main window's last normal rectangle and maximized flag as integers in the "placement"
 * section of an INI file. It also puts them back on the next start, falling back to the design
 * size centred on the primary screen whenever the stored values cannot be used.
 */
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <string>

#include "platform/IniFile.h"
#include "shell/Settings.h"

namespace tavrik {

namespace {

const char* const kSection = "placement";

bool ReadInt(const IniFile& ini, const char* key, int& value) {
    const std::string text = ini.Read(kSection, key);
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        // std::stoi throws on empty or non-numeric text and on overflow; a trailing remainder such
        // as "12px" stops at 2 of 4 characters and is refused too.
        return used == text.size();
    } catch (const std::exception&) {
        return false;  // a missing or damaged value: the design placement is used
    }
}

}  // namespace

void RestorePlacement(QWidget* window, int designWidth, int designHeight) {
    const IniFile ini(PlacementFilePath());
    int left = 0, top = 0, width = 0, height = 0, maximized = 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A stored rectangle must be at least 200x150 and must touch the available area, so a window
    // saved on a screen that is now gone does not open out of sight.
    if (ReadInt(ini, "Left", left) && ReadInt(ini, "Top", top) && ReadInt(ini, "Width", width) &&
        ReadInt(ini, "Height", height) && width >= 200 && height >= 150 &&
        available.intersects(QRect(left, top, width, height))) {
        window->setGeometry(left, top, width, height);
    } else {
        QRect r(0, 0, designWidth, designHeight);
        // For example, an 800x600 design on a 1920x1040 area lands at (560, 220).
        r.moveCenter(available.center());
        window->setGeometry(r);
    }
    if (ReadInt(ini, "Maximized", maximized) && maximized == 1) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

void SavePlacement(const QWidget* window) {
    const IniFile ini(PlacementFilePath());
    // A maximized window stores its normal rectangle, so the next start restores that size and
    // then maximizes again from the flag.
    const QRect r = window->isMaximized() ? window->normalGeometry() : window->geometry();
    ini.Write(kSection, "Left", std::to_string(r.left()));
    ini.Write(kSection, "Top", std::to_string(r.top()));
    ini.Write(kSection, "Width", std::to_string(r.width()));
    ini.Write(kSection, "Height", std::to_string(r.height()));
    ini.Write(kSection, "Maximized", window->isMaximized() ? "1" : "0");
}

}  // namespace tavrik
