// Every text that a dialog template gives a static control or a push button fits that control
// as the window system draws it, in every dialog of both programs and so in every language: a
// label cut at its edge or wrapped out of sight is easy to miss on a screenshot.
#include "../shell/session_fixture.h"
#include "base/codepage.h"
#include "installer.h"
#include "rc/compiled_resources.h"
#include "rc/module_resources.h"

#include <win16/styles.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

QUILLEX_RESOURCES(installer);
QUILLEX_RESOURCES(kestrim);

namespace {

constexpr uint16_t DialogType = 5;

std::span<const unsigned char> g_blob;
std::vector<std::string>* g_misfits = nullptr;

BOOL quiet_dialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

bool is_class(HWND hwnd, const char* name) {
    char class_name[32];
    GetClassName(hwnd, class_name, sizeof class_name);
    return strcasecmp(class_name, name) == 0;
}

// What the control's text needs beside what it has; empty when it fits or is not checked.
std::string misfit(HWND control) {
    char text[512];
    if (GetWindowText(control, text, sizeof text) <= 0)
        return "";
    const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    const UINT kind = style & 0x0F;
    UINT format = 0;
    int margin = 0;
    if (is_class(control, "static") && kind <= SS_RIGHT)
        format = DT_WORDBREAK | DT_EXPANDTABS;
    else if (is_class(control, "static") && (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE))
        format = DT_SINGLELINE | DT_EXPANDTABS;
    else if (is_class(control, "button") && kind <= BS_DEFPUSHBUTTON)
        format = DT_SINGLELINE, margin = 4; // the button's frame and its bevel
    else
        return "";
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    const auto font = static_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    RECT need{0, 0, static_cast<int16_t>(client.right - margin), 0};
    DrawText(dc, text, -1, &need, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (need.right <= client.right - margin && need.bottom <= client.bottom)
        return "";
    return "\"" + codepage::cp1252_to_utf8(text) + "\" needs " + std::to_string(need.right) + "x" +
           std::to_string(need.bottom) + ", has " + std::to_string(client.right - margin) + "x" +
           std::to_string(client.bottom);
}

// The entry of a module that carries the program's resources: it makes each dialog in turn
// and measures its controls.
int measure_dialogs(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The installer's progress dialog is made of classes of its own.
    install::hInstance = instance;
    install::RegisterProgressClasses();
    for (uint16_t index = 0;; ++index) {
        const std::optional<rc::Resource> resource = rc::resource_at(g_blob, index);
        if (!resource)
            break;
        if (!resource->type.is_number() || resource->type.number() != DialogType)
            continue;
        const std::string name = resource->name.to_string();
        HWND dialog =
            CreateDialog(instance,
                         resource->name.is_number() ? MAKEINTRESOURCE(resource->name.number())
                                                    : resource->name.name().c_str(),
                         0, quiet_dialog);
        if (!dialog) {
            g_misfits->push_back("dialog " + name + " cannot be made");
            continue;
        }
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (std::string why = misfit(child); !why.empty())
                g_misfits->push_back("dialog " + name + ": " + why);
        DestroyWindow(dialog);
    }
    return 0;
}

class DialogLayout : public session_test::SessionFixture,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(DialogLayout, EveryTemplateTextFitsItsControl) {
    const std::string program = GetParam();
    g_blob = program == "installer"
                 ? std::span<const unsigned char>(quillex_resources_installer,
                                                  quillex_resources_installer_size)
                 : std::span<const unsigned char>(quillex_resources_kestrim,
                                                  quillex_resources_kestrim_size);
    std::vector<std::string> misfits;
    g_misfits = &misfits;
    m_kernel->modules().add({"MEASURE", measure_dialogs, g_blob.data(), g_blob.size()});
    put("C/MEASURE.EXE", "QUILLEX PROGRAM MEASURE\r\n");
    m_session->run_module("MEASURE", "C:\\MEASURE.EXE");
    g_misfits = nullptr;
    std::string all;
    for (const std::string& line : misfits)
        all += line + "\n";
    EXPECT_TRUE(misfits.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Programs, DialogLayout, ::testing::Values("installer", "kestrim"));

} // namespace
