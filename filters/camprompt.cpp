// The prompts of the Gerber and Excellon importers as portable code: what
// each prompt starts with, what a confirmed prompt stores, and the steps
// around showing one (the Beop sound, the cross-hair given up and taken
// back). Showing it is ShowCamPrompt's, in win32/ or its native stand-in.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "filters/camimport.h"
#include "graphic/capture.h"

void StartCamImport(CamImportState* state, EditingWindow* window, Cell* dataFile, int digitCount) {
    std::memset(state, 0, sizeof *state);
    state->window = window;
    state->owner = window ? static_cast<void*>(window->Frame) : static_cast<void*>(QuickLaunchWindowHandle);
    state->dataFile = dataFile;
    state->digitCount = digitCount;
}

void SetCamPromptText(CamImportState* state, const char* text) {
    size_t n = std::strlen(text);
    if (n > sizeof state->promptText - 1) n = sizeof state->promptText - 1;
    std::memcpy(state->promptText, text, n);
    state->promptText[n] = 0;
}

double ReadCamPromptNumber(const char* text) {
    const char* p = text;
    double value = ReadReal(p);
    if (p > text && p[-1] == '/') {
        double divisor = ReadReal(p);
        value = divisor != 0 ? value / divisor : 0;
    }
    return std::isfinite(value) ? value : 0;
}

void InitCamPrompt(const CamImportState* state, CamPromptFields* fields) {
    std::memset(fields, 0, sizeof *fields);
    std::snprintf(fields->digits, sizeof fields->digits, "4");
    fields->apertureChoice = kCamChoiceRound;
    static_assert(sizeof fields->shownText == sizeof state->promptText, "the shown text is the prompt text");
    std::memcpy(fields->shownText, state->promptText, sizeof fields->shownText);
}

void ApplyCamPrompt(CamImportState* state, const CamPromptFields* fields) {
    if (fields->defaultsForAll) state->noMorePrompts = 1;
    switch (state->dialogCommand) {
    case kCamGerberFormat: {   // the format the file does not state
        const char* p = fields->digits;
        state->digitCount = ReadInt(p) & 15;
        state->incremental = fields->incremental != 0;
        state->trailing = fields->trailing != 0;
        break;
    }
    case kCamGerberAperture: {   // the size of one undefined D code
        if (state->currentNumber < 0 || state->currentNumber >= kApertureCount) break;
        double x = std::fabs(ReadCamPromptNumber(fields->xMils)) * 0.001;
        double y = std::fabs(ReadCamPromptNumber(fields->yMils)) * 0.001;
        ApertureEntry& entry = state->apertures[state->currentNumber];
        switch (fields->apertureChoice) {
        case kCamChoiceSquare: entry = {kApertureRectangle, x, x}; break;
        case kCamChoiceRectangle: entry = {kApertureRectangle, x, y}; break;
        default: entry = {kApertureRound, x, x}; break;
        }
        break;
    }
    case kCamExcellonTool: {   // the diameter of one undefined tool
        if (state->currentNumber < 0 || state->currentNumber >= kDrillToolCount) break;
        double d = std::fabs(ReadCamPromptNumber(fields->diameterMils)) * 0.001;
        state->tools[state->currentNumber] = {d, d};
        break;
    }
    case kCamExcellonFormat:   // only the check box
    default:
        break;
    }
}

int RunCamPrompt(CamImportState* state, uint32_t command, int beop) {
    state->dialogCommand = command;
    CamPromptFields fields;
    InitCamPrompt(state, &fields);
    if (beop) PlayBeop();
    SuspendCursor(state->window, 1);
    int confirmed = ShowCamPrompt(state, &fields);
    SuspendCursor(state->window, 0);
    if (confirmed) ApplyCamPrompt(state, &fields);
    return confirmed;
}
