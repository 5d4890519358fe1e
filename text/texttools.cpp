// Keys and menu commands of the text editor's tools.
#include "text/texttools.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "resources/commandcodes.rh"
#include "text/calculator.h"
#include "text/calculatorcalls.h"
#include "text/spellingmenu.h"
#include "text/textcolumns.h"
#include "text/textcompare.h"
#include "text/textgroups.h"
#include "text/textviewhooks.h"

namespace {

// Key codes: scan code << 8 | character.
enum : int {
    kKeyCtrlPadEnter = 0xE00A, kKeyAltPadEnter = 0xA600, kKeyShiftPadEnter = 0xE00C,
    // From Alt+1 to Alt+0 the codes rise by 0x100 per digit with a zero low byte; TextToolKey's
    // range test and digit arithmetic depend on that.
    kKeyAlt1 = 0x7800, kKeyAlt9 = 0x8000, kKeyAlt0 = 0x8100,
    kKeyF11 = 0x8500, kKeyF12 = 0x8600,
};

constexpr int kMacroSettingSize = 2048;

// Alt+digit: the macro text of the setting "Keystroke ALt-<digit>" becomes
// the recorded macro that F12 plays.
void LoadDigitMacro(EditingWindow* w, int digit) {
    char key[32];
    std::snprintf(key, sizeof key, "Keystroke ALt-%d", digit);
    char text[kMacroSettingSize];
    // When the setting can't be read, the buffer is made an empty string, so the loader never gets
    // uninitialised characters.
    if (!GetKeystrokeSetting(key, text, sizeof text)) text[0] = 0;
    LoadKeystrokeMacroText(w, text);
}

// Both windows need an active document; otherwise it beeps. It answers 1 either way, so the
// command counts as handled even when nothing was compared.
int CompareWithOther(EditingWindow* w, bool align) {
    EditingWindow* other = OtherTextWindow(w);
    if (!other || !w->ActiveDataFile || !other->ActiveDataFile) {
        ErrorBeep();
        return 1;
    }
    if (align) AlignTextWindows(w, other);
    else CompareTextWindows(w, other);
    return 1;
}

}  // namespace

int TextToolKey(EditingWindow* w, int keyCode) {
    if (!w) return 0;
    // The low byte must be zero, so 0x7A01 is not taken for a digit key. 0x7A00 gives (0x200 >> 8)
    // + 1 = 3. Alt+0 comes after Alt+9 and would compute to 10, so it is mapped to 0 separately.
    if (keyCode >= kKeyAlt1 && keyCode <= kKeyAlt0 && (keyCode & 0xFF) == 0) {
        LoadDigitMacro(w, keyCode == kKeyAlt0 ? 0 : ((keyCode - kKeyAlt1) >> 8) + 1);
        return 1;
    }
    switch (keyCode) {
    case kKeyCtrlPadEnter: ToggleCalculator(w, kCalculatorRealAtCaret); return 1;
    case kKeyAltPadEnter: ToggleCalculator(w, kCalculatorIntegerAtCaret); return 1;
    case kKeyShiftPadEnter: ToggleCalculator(w, kCalculatorLastResult); return 1;
    case kKeyF11: ShowKeystrokeMacroState(w, 0); return 1;
    case kKeyF12: ShowKeystrokeMacroState(w, 1); return 1;
    default: return 0;
    }
}

int TextToolCommand(EditingWindow* w, int command) {
    if (!w) return 0;
    switch (command) {
    case CMD_TEXT_DBASE_COLUMNIZE: AlignTableColumns(w, 1); return 1;
    case CMD_TEXT_MULTI_DBASE_COLUMNIZE: AlignTableColumns(w, 0); return 1;
    case CMD_TEXT_DBASE_COMPACT: CompactTableColumns(w); return 1;
    case CMD_TEXT_FILE_COMPARISON: return CompareWithOther(w, false);
    case CMD_TEXT_FILE_ALIGNMENT: return CompareWithOther(w, true);
    case CMD_TEXT_TOP_OF_GROUP:
        // Without a document the command does nothing but is still answered as handled, so it
        // isn't passed on to the spelling commands.
        if (w->ActiveDataFile) TopOfGroup(w);
        return 1;
    case CMD_TEXT_BOTTOM_OF_GROUP:
        if (w->ActiveDataFile) BottomOfGroup(w);
        return 1;
    case CMD_TEXT_MARK_GROUP: MarkGroup(w); return 1;
    case CMD_TEXT_CALCULATOR: ToggleCalculator(w, kCalculatorFromMenu); return 1;
    // Commands without a case here are offered to the spelling pop-up last, and its answer is
    // returned unchanged: 0 tells the caller that no tool took the command.
    default: return SpellingPopupCommand(w, command);
    }
}
