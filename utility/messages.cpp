// The utility's texts: numbered messages for the operation dialogs' message fields, and the
// help text of the main dialog. Both exist in English, French and German.
#include "kestrim.h"

#include "common/text_resource.h"
#include "kestrim_ids.h"

#include <cstring>

namespace kestrim {

static_assert(RT_TEXT == TextResourceType);

int LoadMessage(int number, char* buffer) {
    return LoadString(hInstance, static_cast<UINT>(number + LanguageOffset), buffer, MessageSize);
}

bool ShowMessage(HWND dialog, int field, int number, const char* tail) {
    char text[MessageSize + UtilityPathSize];
    if (LoadMessage(number, text) <= 0)
        return false;
    if (tail != nullptr)
        AppendBounded(text, tail, sizeof text);
    SetDlgItemText(dialog, field, text);
    return true;
}

void LoadHelpText(HWND dialog, int field) {
    if (LoadTextResource(hInstance, dialog, field, static_cast<WORD>(IDT_HELP + LanguageOffset)))
        UpdateWindow(GetDlgItem(dialog, field));
}

} // namespace kestrim
