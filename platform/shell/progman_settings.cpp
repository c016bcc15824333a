// PROGMAN.INI's [Settings], as Windows keeps them:
//
//     [Settings]
//     Window=40 30 600 450 1     the main window's normal place (left top right bottom) and
//                                how it shows: 1 normal, 2 minimised, 3 maximised
//     SaveSettings=1             Save Settings on Exit (on when the key is missing)
//     MinOnRun=0                 Minimize on Use
//
// The options are written as the user changes them; the window's place, and the groups'
// windows in their files, when Windows ends with Save Settings on Exit on.
#include "shell/group_store.h"
#include "shell/progman_state.h"

#include <cstdio>

namespace progman {

namespace {

constexpr const char* section = "Settings";

int show_of(int saved) {
    switch (saved) {
    case 2:
    case 6:
    case 7:
        return SW_SHOWMINIMIZED;
    case 3:
        return SW_SHOWMAXIMIZED;
    default:
        return SW_SHOWNORMAL;
    }
}

// The window's place as Window= gives it; none for a value that is not four numbers and a
// show state around a rectangle that is not empty.
std::optional<RECT> read_place(const char* text, int* show) {
    int left = 0, top = 0, right = 0, bottom = 0, saved = 1;
    char rest = 0;
    const int read =
        std::sscanf(text, "%d %d %d %d %d %c", &left, &top, &right, &bottom, &saved, &rest);
    if (read < 4 || read > 5 || right <= left || bottom <= top || left < -32768 || right > 32767 ||
        top < -32768 || bottom > 32767)
        return std::nullopt;
    *show = show_of(saved);
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

} // namespace

Settings read_settings() {
    Settings settings;
    settings.save_settings = GetPrivateProfileInt(section, "SaveSettings", 1, progman_ini) != 0;
    settings.min_on_run = GetPrivateProfileInt(section, "MinOnRun", 0, progman_ini) != 0;
    char window[80] = {};
    GetPrivateProfileString(section, "Window", "", window, sizeof window, progman_ini);
    settings.window = read_place(window, &settings.show);
    if (!settings.window)
        settings.show = SW_SHOWNORMAL;
    return settings;
}

void write_options(const Settings& settings) {
    WritePrivateProfileString(section, "SaveSettings", settings.save_settings ? "1" : "0",
                              progman_ini);
    WritePrivateProfileString(section, "MinOnRun", settings.min_on_run ? "1" : "0", progman_ini);
}

void write_window_place(const Settings& settings) {
    if (!settings.window)
        return;
    const RECT& r = *settings.window;
    const int saved = settings.show == SW_SHOWMAXIMIZED   ? 3
                      : settings.show == SW_SHOWMINIMIZED ? 2
                                                          : 1;
    char text[80];
    wsprintf(text, "%d %d %d %d %d", r.left, r.top, r.right, r.bottom, saved);
    WritePrivateProfileString(section, "Window", text, progman_ini);
}

void save_settings_on_exit() {
    ProgramState& p = program();
    if (p.saved_at_exit || !p.settings.save_settings)
        return;
    p.saved_at_exit = true;
    if (p.main && IsWindow(p.main)) {
        p.settings.window = p.normal_place;
        p.settings.show = IsZoomed(p.main)   ? SW_SHOWMAXIMIZED
                          : IsIconic(p.main) ? SW_SHOWMINIMIZED
                                             : SW_SHOWNORMAL;
    }
    const Settings& before = p.settings_at_start;
    if (p.settings.show != before.show || !before.window || !p.settings.window ||
        !EqualRect(&*p.settings.window, &*before.window))
        write_window_place(p.settings);
    save_program_groups();
}

} // namespace progman
