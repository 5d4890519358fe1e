// The image menu's pixel-array rows: colour depth, alternate and mask
// image, flat rendering, gradient removal and profile view in place;
// Pin/Barrel, Combine LRGB and Split LRGB into new documents; Stack Images
// opens the stacking wizard; Moon Center Point opens the dialog that puts the
// zero point on the Moon's centre.
#include "commands/arraycommand.h"

#include "commands/astrocommands.h"
#include "commands/pixeledits.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/sound.h"
#include "graphic/crosshair.h"
#include "graphic/pick.h"
#include "pixel/gradient.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"

namespace {

// The pixel types of the colour depth rows, in code order from 16689.
struct DepthRow {
    int channels, bits;
};
constexpr DepthRow kDepthRows[7] = {{1, 16}, {1, -16}, {1, 32}, {1, -32}, {1, 8}, {4, 8}, {4, -32}};

bool HandledHere(uint32_t code) {
    switch (code) {
    case CMD_ARRAY_PIN_BARREL:
    case CMD_ARRAY_COMBINE_LRGB:
    case CMD_ARRAY_SPLIT_LRGB:
    case CMD_ARRAY_ALTERNATE_IMAGE:
    case CMD_ARRAY_MASK_IMAGE:
    case CMD_ARRAY_RENDER_FLAT:
    case CMD_ARRAY_REMOVE_GRADIENT:
    case CMD_ARRAY_PROFILE_VIEW:
    case CMD_ARRAY_SUBTRACTION:
    case CMD_ARRAY_DIVISION:
    case CMD_ARRAY_MOON_CENTER:
    case CMD_ARRAY_BAYER_RGGB:
    case CMD_ARRAY_BAYER_GRBG:
    case CMD_ARRAY_BAYER_GBRG:
    case CMD_ARRAY_BAYER_BGGR:
    case CMD_ARRAY_FLATTEN: return true;
    default: return code >= CMD_ARRAY_DEPTH_U16 && code <= CMD_ARRAY_DEPTH_FLOAT_COLOR;
    }
}

// The commands that change the target's images in place; a read-only
// document refuses them with its notice.
int ChangeImage(EditingWindow* window, Cell* item, uint32_t code) {
    if (CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser)) return 1;
    PixelBuffer* image = GetCurrentImage(item);
    bool done = true;
    if (code >= CMD_ARRAY_DEPTH_U16 && code <= CMD_ARRAY_DEPTH_FLOAT_COLOR) {
        const DepthRow& row = kDepthRows[code - CMD_ARRAY_DEPTH_U16];
        ConvertPixelArrayType(window, item, row.channels, row.bits);
    } else if (code == CMD_ARRAY_ALTERNATE_IMAGE) {
        done = AlternateImageSlot(item, kSlotExchange) != nullptr;
    } else if (code == CMD_ARRAY_MASK_IMAGE) {
        done = SelectionMaskSlot(item, kSlotExchange) != nullptr;
    } else if (!image) {
        done = false;
    } else if (code == CMD_ARRAY_RENDER_FLAT) {
        RenderFlat(image);
    } else if (code == CMD_ARRAY_REMOVE_GRADIENT) {
        RemoveGradient(image);
    } else if (code == CMD_ARRAY_PROFILE_VIEW) {
        // A second Profile View turns the view off again.
        if (image->state == kBufferStateProfile) image->state = 0;
        else BuildProfileView(image, 0.25);
    }
    if (!done) ErrorBeep();
    else InvalidateView(window);
    return 1;
}

// Subtraction and Division: the image chosen from the window's documents
// acts on the target's current image.
int CombineWithChosen(EditingWindow* window, Cell* item, bool divide) {
    const intptr_t chosen = RunPixSelectionDialog(window);
    if (chosen == 0) return 1;
    Cell* other = chosen == -1 ? nullptr : reinterpret_cast<Cell*>(chosen);
    if (!other || other->tag != kItemPixelArray) {
        ErrorBeep();
        return 1;
    }
    if (CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser)) return 1;
    if (SubtractOrDivideImage(window, item, other, divide)) InvalidateView(window);
    return 1;
}

}  // namespace

int OnArrayCommand(EditingWindow* window, uint32_t code, int32_t source) {
    SetOrthoMode(window, kOrthoOff);
    if (code == CMD_ARRAY_STACK_IMAGES) {   // works without a document
        OpenAstroStackWizard(window);
        return 1;
    }
    if (code == CMD_ARRAY_MOON_SEQUENCE) {   // opens its sources itself
        OpenMoonSequenceDialog(window);
        return 1;
    }
    if (code == CMD_ARRAY_CAMERA) {   // opens or closes the camera window
        OpenCameraWindow(window);
        return 1;
    }
    if (!HandledHere(code)) {
        PlayBeop();
        return 1;
    }
    if (code == CMD_ARRAY_FLATTEN) {   // needs no target
        if (!FlattenDrawing(window)) ErrorBeep();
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
    if (code == CMD_ARRAY_MOON_CENTER) {   // the dialog's answer changes nothing here
        OpenMoonCenterDialog(window, item);
        return 1;
    }
    if (code == CMD_ARRAY_SUBTRACTION || code == CMD_ARRAY_DIVISION)
        return CombineWithChosen(window, item, code == CMD_ARRAY_DIVISION);
    if (code >= CMD_ARRAY_BAYER_RGGB && code <= CMD_ARRAY_BAYER_BGGR) {
        // The pattern's column phase in the low bit of the row's offset, its row phase in the next.
        const int phase = int(code - CMD_ARRAY_BAYER_RGGB);
        if (!DemosaicIntoDocument(window, item, phase & 1, phase >> 1)) ErrorBeep();
        return 1;
    }
    if (code != CMD_ARRAY_PIN_BARREL && code != CMD_ARRAY_COMBINE_LRGB && code != CMD_ARRAY_SPLIT_LRGB)
        return ChangeImage(window, item, code);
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
