// Pin/Barrel, Combine LRGB and Split LRGB of the image menu.
#include "commands/arraycommand.h"

#include "commands/astrocommands.h"
#include "commands/pixeledits.h"
#include "commands/protocol.h"
#include "core/sound.h"
#include "graphic/crosshair.h"
#include "graphic/pick.h"
#include "pixel/imageslots.h"
#include "resources/commandcodes.rh"

int OnArrayCommand(EditingWindow* window, uint32_t code, int32_t source) {
    SetOrthoMode(window, 0);
    if (code == CMD_ARRAY_STACK_IMAGES) {   // works without a document
        OpenAstroStackWizard(window);
        return 1;
    }
    if (code != CMD_ARRAY_PIN_BARREL && code != CMD_ARRAY_COMBINE_LRGB && code != CMD_ARRAY_SPLIT_LRGB) {
        PlayBeop();
        return 1;
    }
    if (!window->ActiveDataFile) return 1;
    Cell* item = PickPixelArray(window, 0, window->CursorPoint.x, window->CursorPoint.y, PickTolerance(window));
    if (!item) item = SelectPixelArray(window, nullptr);
    else if (code == CMD_ARRAY_PIN_BARREL) SelectPixelArray(window, item);
    if (!item) {
        ErrorBeep();
        return 1;
    }
    PixOperationValues values{};
    switch (code) {
    case CMD_ARRAY_SPLIT_LRGB: SplitLrgb(window, item); break;
    case CMD_ARRAY_COMBINE_LRGB:
        if (RunPixOperationDialog(window, code, &values) != 0 && !CombineLrgb(window, values.frames)) ErrorBeep();
        break;
    case CMD_ARRAY_PIN_BARREL: {
        const intptr_t answer = RunPixOperationDialog(window, code, &values);
        if (answer == 0) break;
        // Both halves are signed 16-bit amounts.
        const int horizontal = int16_t(uint16_t(answer & 0xFFFF)), vertical = int16_t(uint16_t((answer >> 16) & 0xFFFF));
        if (!CorrectPinBarrel(window, item, horizontal, vertical)) ErrorBeep();
        break;
    }
    default: break;
    }
    return 1;
}
