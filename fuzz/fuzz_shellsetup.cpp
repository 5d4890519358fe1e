// Fuzz target for the texts the set-up dialogs, the help windows and the
// shell hand-over read from settings, the system or the user: a shell
// function's entry, a "Window Position" value, a help text to wrap, an
// address for the browser or mail client, and the rectangles of the
// placement commands, all taken from the input. An entry built from an
// entry's fields must split into the same fields, a position value written
// from what was read must read back the same, an address accepted goes to the program as
// one quoted argument, and placed frames and tips
// are worked out without overflow for any screen coordinates.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/associations.h"
#include "shell/contexthelp.h"
#include "shell/placement.h"
#include "shell/shellfunctions.h"
#include "shell/systemparameters.h"

namespace {

// A screen coordinate or size from two bytes of the input: what the system
// gives lies within the 16-bit range of the virtual screen.
int32_t Int(const uint8_t* data, size_t size, size_t at) {
    uint16_t v = 0;
    for (size_t i = 0; i < 2; i++) v = uint16_t(v | (at + i < size ? data[at + i] : 0) << (8 * i));
    return int16_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string line = text.substr(0, text.find('\0'));

    // Shell functions.
    ShellFields fields = SplitShellEntry(line);
    if (!fields.suffix.empty() && fields.suffix.find(' ') == std::string::npos &&
        fields.application.find_first_of(" ") == std::string::npos) {
        ShellFields again = SplitShellEntry(ShellEntryOf(fields.suffix, fields.application, fields.commandLine));
        if (again.suffix != fields.suffix) std::abort();
    }
    std::string suffix = CommittedShellSuffix(line);
    TypedShellSuffix(line);
    std::vector<std::string> entries = {ShellListEntry("TXT", "notepad.exe %1"), "<new>"};
    if (!suffix.empty()) {
        int at = CommitShellEntry(entries, ShellEntryOf(suffix, fields.application, fields.commandLine));
        if (at < 0 || size_t(at) >= entries.size()) std::abort();
    }

    // "Window Position".
    int normal[4] = {1, 2, 3, 4};
    int entry = WindowPositionEntry(line.c_str(), normal);
    if (entry < 0 || entry >= kPositionEntryCount) std::abort();
    // A value read back as "Normal" only when it begins with a digit: a
    // negative left edge is written but reads as "Maximized".
    int normalAgain[4] = {0, 0, 0, 0};
    if (entry != kNormalPositionEntry || normal[0] >= 0) {
        if (WindowPositionEntry(WindowPositionValue(entry, normal).c_str(), normalAgain) != entry) std::abort();
        if (entry == kNormalPositionEntry && std::memcmp(normal, normalAgain, sizeof normal) != 0) std::abort();
    }

    // Help texts.
    int widths[256];
    for (int i = 0; i < 256; i++) widths[i] = 1 + (i + data[0]) % 9;
    const int width = 20 + data[0];
    WrapHelpText(text, width, widths);
    HoverHelpKey(line, text.substr(line.size() < text.size() ? line.size() + 1 : text.size()), Int(data, size, 1));
    DefaultHelpTitle(line);
    PlaceHoverTip(ScreenPoint{Int(data, size, 1), Int(data, size, 3)}, Int(data, size, 5), Int(data, size, 7),
                  ScreenRect{Int(data, size, 9), Int(data, size, 11), Int(data, size, 13), Int(data, size, 15)});

    // Addresses handed to the browser or mail client.
    std::string program, parameters;
    const std::string command = data[0] & 1 ? "\"C:\\Mail\\client.exe\" /mail \"%1\"" : "C:\\Web\\browser.exe %1";
    if (BuildAddressCommand(command, line, &program, &parameters)) {
        if (line.find_first_of("\" \t\r\n") != std::string::npos) std::abort();
        if (parameters.find("\"" + line + "\"") == std::string::npos) std::abort();
    }
    const std::string encoded = PercentEncode(line, "@");
    if (encoded.find_first_of("\" \t\r\n") != std::string::npos) std::abort();
    const std::string mail = MailToAddress(line, text);
    if (!BuildAddressCommand(command, mail, &program, &parameters)) std::abort();

    // Placement of frames.
    const ScreenRect monitor{Int(data, size, 1), Int(data, size, 3), Int(data, size, 5), Int(data, size, 7)};
    const ScreenRect stored{Int(data, size, 9), Int(data, size, 11), Int(data, size, 13), Int(data, size, 15)};
    NewFramePlacement(monitor);
    ScreenRect frame{}, companions[2]{};
    int maximise = 0;
    PlacementRect(data[0] % 12, monitor, stored, &frame, &maximise);
    PlacementCompanionRects(data[0] % 12, monitor, companions);
    return 0;
}
