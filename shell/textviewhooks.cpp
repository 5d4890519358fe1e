// The shell's share of the text view: key codes and the status panes.
#include "text/textviewhooks.h"

#include "core/keymacro.h"
#include "core/keys.h"
#include "shell/keystrokemacro.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"

int TextKeyCodeOf(uint32_t lParam) { return KeyCodeFromScan(lParam); }

void UpdateTextStatus(EditingWindow* window) { UpdateStatusPanes(window); }

void LoadKeystrokeMacroText(EditingWindow* window, const char* text) {
    MacroEventList macro;
    ParseKeystrokeMacro(macro, text);
    ClearKeystrokeMacro(&KeystrokeMacros.recorded);
    StoreMacroEvents(&KeystrokeMacros.recorded, macro);
    UpdateIndicatorPane(window);
}

void ShowKeystrokeMacroState(EditingWindow* window, int replay) {
    const char* text = replay ? "Keystroke macro playback"
                       : KeystrokeMacros.recordingCursor ? "Entering keystroke macro"
                                                         : "Keystroke macro complete";
    ShowStatusText(window, text);
    if (!replay) UpdateIndicatorPane(window);
}
