// Fuzz target for the parsers of the settings' values: every line of the
// input ("key=value", a line without "=" a key with an empty value) is
// applied with ApplyOptionSetting and its value read as a font setting with
// ParseFontSetting; then the lines are read as the settings list and the
// shared fonts read from it with ReadFontSettings. The globals must stay
// within their ranges and their texts within their buffers; a font value
// that is refused leaves the description as it was. Nothing may crash,
// hang or touch memory it does not own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/editwindow.h"
#include "format/backupcopies.h"
#include "shell/optionsettings.h"

namespace {

bool Ended(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void CheckGlobals() {
    if (MouseWheelStep < 1 || MouseWheelStep > 255 || AutosaveTicks < 0) std::abort();
    if (BackupFolder.size() > 255 || AutosaveFolder.size() > 255) std::abort();
    for (const auto& name : ComponentParameterNames)
        if (!Ended(name, sizeof name)) std::abort();
    for (const FontDescription& font : SharedFonts)
        if (!Ended(font.face, sizeof font.face)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetOptionSettings();
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start).c_str();   // a line ends at a NUL too
        start = end + 1;
        size_t equals = line.find('=');
        std::string key = line.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        ApplyOptionSetting(window, key.c_str(), value.c_str());
        CheckGlobals();

        FontDescription font;
        std::memset(&font, 0xA5, sizeof font);
        FontDescription untouched = font;
        if (ParseFontSetting(value.c_str(), &font)) {
            if (!Ended(font.face, sizeof font.face)) std::abort();
        } else if (std::memcmp(&font, &untouched, sizeof font) != 0) {
            std::abort();
        }
    }

    ClearSettingsList();
    ReadSettingsText(text.data(), text.size());
    ReadFontSettings(size > 0 ? data[0] : 96);
    CheckGlobals();
    ClearSettingsList();
    FreeEditingWindowRecord(window);
    return 0;
}
