// Recording and replaying keystroke macros. The lists are chains of Cells on
// the link words of two heads that live for the whole run; replay state is
// a cursor into one of them, so a list must not be freed while it plays
// (ClearKeystrokeMacro stops the replay first).
#include "shell/keystrokemacro.h"

#include "core/framehooks.h"
#include "core/sound.h"

KeystrokeMacroState KeystrokeMacros = {};

namespace {

bool IsDelay(const Cell* cell) { return cell->tag == kMacroDelayTag; }

void SendEvent(const Cell* cell) { SendMacroKeyEvent(uint32_t(cell->a.u), uint32_t(cell->b.u)); }

// True when the cursor is a cell of the list (or its head).
bool BelongsTo(const Cell* cursor, const Cell* head) {
    for (const Cell* cell = head; cell; cell = cell->link)
        if (cell == cursor) return true;
    return false;
}

}  // namespace

void KeystrokeMacroKey(uint32_t virtualKey, uint32_t keyData) {
    KeystrokeMacroState& m = KeystrokeMacros;
    bool pressed = (keyData & kKeyDataReleased) == 0;
    if (virtualKey == kMacroRecordKey || virtualKey == kMacroReplayKey) {
        if (!pressed) return;
        if (m.currentReplayCell) {
            PlayBeop();
            return;
        }
        if (virtualKey == kMacroRecordKey) {
            if (m.recordingCursor) {
                m.recordingCursor = nullptr;
            } else {
                PlayPeep();
                ClearKeystrokeMacro(&m.recorded);
                m.recordingCursor = &m.recorded;
            }
            return;
        }
        m.recordingCursor = nullptr;
        ReplayKeystrokeMacro(&m.recorded);
        return;
    }
    if (!m.recordingCursor) return;
    Cell* event = ChainAppendValue(m.recordingCursor, kMacroEventTag, 0, CellWord{.u = virtualKey},
                                   CellWord{.u = keyData});
    if (event) m.recordingCursor = event;   // an exhausted pool loses the key, not the macro
}

int ReplayKeystrokeMacro(Cell* head) {
    KeystrokeMacroState& m = KeystrokeMacros;
    Cell* last = head;   // the cell after which the walk stopped
    int sent = 0;
    while (last->link && !IsDelay(last->link) && sent < kMacroBurstEvents) {
        last = last->link;
        SendEvent(last);
        sent++;
    }
    Cell* rest = last->link ? last : nullptr;
    m.burstQueued = sent > 0;
    m.currentReplayCell = rest;
    m.replayCursor = rest;
    m.delayCountdown = 0;
    return sent;
}

void TickKeystrokeReplay() {
    KeystrokeMacroState& m = KeystrokeMacros;
    m.burstQueued = false;
    if (m.delayCountdown > 0) m.delayCountdown--;
    if (!m.replayCursor || m.delayCountdown != 0) return;
    Cell* next = m.replayCursor->link;
    m.currentReplayCell = next;
    m.replayCursor = next;
    if (!next) return;   // past the last cell: the replay is over
    if (IsDelay(next)) {
        double ticks = next->a.d * kTicksPerSecond;
        m.delayCountdown = ticks > 0 && ticks < 1e9 ? int32_t(ticks) : 0;
    } else {
        SendEvent(next);
    }
}

int ReplayKeystrokeMacroText(const char* text, int heldModifier) {
    KeystrokeMacroState& m = KeystrokeMacros;
    static const uint32_t kModifierScans[3] = {0x2A, 0x1D, 0x38};   // Shift, Ctrl, Alt
    if (heldModifier >= 16 && heldModifier <= 18)
        SendMacroKeyEvent(uint32_t(heldModifier), kMacroKeyRelease | kModifierScans[heldModifier - 16] << 16);
    MacroEventList macro;
    ParseKeystrokeMacro(macro, text);
    ClearKeystrokeMacro(&m.functionKeys);
    StoreMacroEvents(&m.functionKeys, macro);
    // The timer plays the list from its head on.
    m.currentReplayCell = &m.functionKeys;
    m.replayCursor = &m.functionKeys;
    m.delayCountdown = 0;
    return 1;
}

int KeystrokeMacroReplaying() { return KeystrokeMacros.currentReplayCell || KeystrokeMacros.burstQueued; }

void ClearKeystrokeMacro(Cell* head) {
    KeystrokeMacroState& m = KeystrokeMacros;
    if (m.replayCursor && BelongsTo(m.replayCursor, head)) {
        m.replayCursor = nullptr;
        m.currentReplayCell = nullptr;
        m.delayCountdown = 0;
    }
    if (m.recordingCursor && BelongsTo(m.recordingCursor, head)) m.recordingCursor = nullptr;
    FreeChain(head);   // the cells hung on the head; the head stays
}
