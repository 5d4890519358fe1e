// Direction icons of the autoguider dialog: the "pba" icon of the button's
// position and state.
#include <windows.h>

#include <cstdio>

#include "astro/guidepulse.h"
#include "resources/astro.rh"

void ShowGuideIcon(WindowHandle dialog, int button, int iconState) {
    if (!dialog || button < 1 || button > 4) return;
    char name[16];
    std::snprintf(name, sizeof name, "pba%d%d", button - 1, iconState);
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), name);
    if (icon)
        SendDlgItemMessageA(reinterpret_cast<HWND>(dialog), GUIDER_NORTH - 1 + button, STM_SETICON, WPARAM(icon), 0);
}
