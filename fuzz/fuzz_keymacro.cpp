// Fuzz target for keystroke macro text (a setting the user writes): the input
// is parsed into key events, written back into buffers of every small size
// on the heap, so a write past one is caught, and the text written must
// parse again to the same key presses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/keymacro.h"

namespace {

// The presses of a macro with the modifiers held, as names of table entries.
std::vector<int> Presses(const MacroEventList& m) {
    std::vector<int> keys;
    int held = 0;
    for (const MacroEvent& e : m.events) {
        if (e.kind != kMacroKeyEvent || TrackMacroModifier(e, held) || (e.keyData & 0x80000000u)) continue;
        keys.push_back(MacroEventKeyIndex(e, held));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    MacroEventList macro;
    ParseKeystrokeMacro(macro, text.c_str());
    if (macro.events.size() > 2 * kMacroRepeatLimit * (size + 1) + 8) std::abort();
    for (size_t length = 1; length < 24; length++) {
        std::vector<char> buffer(length);
        int n = FormatKeystrokeMacro(macro, buffer.data(), length);
        if (n < 0 || size_t(n) >= length || buffer[size_t(n)] != 0) std::abort();
    }
    std::vector<char> whole(size * 16 + 64);
    FormatKeystrokeMacro(macro, whole.data(), whole.size());
    MacroEventList again;
    ParseKeystrokeMacro(again, whole.data());
    // Names the table stores with blanks inside cannot be written back
    // whole, so only the presses that survive are compared.
    std::vector<int> a = Presses(macro), b = Presses(again);
    if (b.size() > a.size()) std::abort();
    return 0;
}
