// Applying single settings keys to the program's globals, the font
// descriptions of the start-up and the administrator password's check
// value. Every value is read within its text: a short or empty value gives
// the default, never a read past its end.
#include "shell/optionsettings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/editwindow.h"
#include "core/options.h"
#include "core/settings.h"
#include "format/backupcopies.h"
#include "shell/startup.h"

// Turns text settings into the program's globals, one key at a time through ApplyOptionSetting,
// with ResetOptionSettings putting back the defaults. Numbers all pass through ScanInt, which
// clamps instead of overflowing, so callers only check the ranges they need. Fonts are parsed into
// SharedFonts, and the later defaults are derived from the screen font, which makes the reading
// order matter. The password is kept as a salt and an iterated hash in file-local variables;
// storing and checking both go through PasswordCheck, so its steps decide whether stored values
// still match.
const OptionKey kSettingsKeys[kSettingsKeyCount] = {
    {0x1, "Auto-open Project Files", true},
    {0x2, "Animated Block Perimeter", true},
    {0x4, "Thick Cross-hair Cursor", true},
    {0x8, "Zoom with Mouse Buttons", true},
    {0x10, "Center when Zooming", false},
    {0x20, "Use Soundblaster Tones", true},
    {0x40, "Display Pop-up Menus", true},
    {0x80, "Explorer File Open", false},
    {0x100, "Always enable Menu Items", false},
    {0x200, "Always enable File Save", false},
    {0x400, "Always use Grid Units", false},
    {0x800, "Un-Do Beyond Save to Disk", false},
    {0x1000, "Write Log Files to Disk", false},
    {0x2000, "Display Pop-up Menu Help", true},
    {0x4000, "Display Pop-up File Information", true},
    {0x8000, "Display Pop-up Dialog Box Help", true},
    {0x10000, "Display Pop-up Function Messages", true},
    {0x20000, "Display Title Bar", true},
    {0x40000, "Display Menu Bar", true},
    {0x80000, "Display File Tab Bar", true},
    {0x100000, "Display Status Bar", true},
};

char ComponentParameterNames[kComponentParameterCount][kComponentParameterNameLimit + 1] = {
    "Symbol", "Reference ID", "Type/Value", "Modifier", "Part number",
    "Manufacturer", "Vendor", "Price", "Description", "Pattern"};
int32_t AutosaveTicks = kDefaultAutosaveMinutes * kTicksPerMinute;
int CaptureItemFlags = kDefaultCaptureItemFlags;
uint32_t AdministratorFlags = 0;
FontDescription SharedFonts[kSharedFontCount];
// The order must follow the SharedFont enumeration, since both are indexed alike.
const char* const kSharedFontKeys[kSharedFontCount] = {"Printer Font", "Screen Font", "Preview Font",
                                                       "Status Font",  "Tab Font",    "Dialog Font"};

namespace {

// Repeats the initial ComponentParameterNames, which settings overwrite; ResetOptionSettings
// copies from here, so the two lists must stay equal.
const char* const kDefaultParameterNames[kComponentParameterCount] = {
    "Symbol", "Reference ID", "Type/Value", "Modifier", "Part number",
    "Manufacturer", "Vendor", "Price", "Description", "Pattern"};
const int kDefaultZoomSteps[9] = {2, 1, 4, 2, 1, 4, 2, 1, 4};
// Counts the first hash too, so PasswordCheck's loop adds 4095 more. Another number would make
// every stored check value fail to match.
constexpr int kPasswordRounds = 4096;

// The administrator password's check value; empty when none is set.
std::string passwordSalt;
// Meaningful only while passwordSet is true; clearing the password leaves the old bytes here.
Sha256Digest passwordCheck;
bool passwordSet = false;


// An integer with an optional sign at the cursor, clamped to the 32-bit
// range; the cursor moves past it. 0 when there are no digits.
int32_t ScanInt(const char*& p) {
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    int64_t value = 0;
    while (IsDigit(*p)) {
        // Digits stop being added once the value passes 31 bits, so the 64-bit sum cannot overflow
        // on a long run of digits, yet the cursor still moves past all of them. The lowest result
        // is -2147483647, as the clamp comes before the sign.
        if (value < 0x80000000LL) value = value * 10 + (*p - '0');
        p++;
    }
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    return int32_t(negative ? -value : value);
}

// A face name cut to the 31 characters a LOGFONT holds.
void CopyFace(char (&face)[32], const char* name) {
    size_t length = name ? strnlen(name, sizeof face - 1) : 0;
    if (length) std::memcpy(face, name, length);
    face[length] = 0;
}

// Callers append a folder name directly, so ProgramFolderLength has to take in the trailing
// separator.
std::string ProgramFolder() { return ProgramPathStem.substr(0, size_t(ProgramFolderLength)); }

std::string CutText(const char* value, size_t limit) {
    std::string text = value ? value : "";
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Writes lower-case digits, the only ones IsStoredPassword accepts.
std::string HexOf(const uint8_t* bytes, size_t count) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; i++) {
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

// Hashes the salt text, a colon and the folded password, then repeatedly the salt text with the
// previous digest in hexadecimal. The salt goes in as text, so callers must pass the same sixteen
// characters that are stored.
Sha256Digest PasswordCheck(const std::string& salt, const char* password) {
    std::string lower = salt + ":";
    for (size_t i = 0; password && password[i] && i < size_t(kAdministratorPasswordLimit); i++)
        lower += char(LowerAscii(password[i]));
    Sha256Digest digest = Sha256(lower.data(), lower.size());
    WipePasswordText(lower);   // the only copy of the folded password
    for (int i = 1; i < kPasswordRounds; i++) {
        std::string round = salt + HexOf(digest.data(), digest.size());
        digest = Sha256(round.data(), round.size());
    }
    return digest;
}

bool IsStoredPassword(const char* value) {
    // The length is tested before value[20] is read: 4 for the prefix, 16 of salt, 1 for the
    // second "$" and 64 of digest make 85. Anything else, upper-case hexadecimal included, counts
    // as a plain password.
    if (std::strncmp(value, "$S1$", 4) != 0 || std::strlen(value) != 4 + 16 + 1 + 64 || value[20] != '$') return false;
    for (const char* c = value + 4; *c; c++)
        if (c != value + 20 && !std::strchr("0123456789abcdef", *c)) return false;
    return true;
}

}  // namespace

// ---- Single keys

int ApplyOptionSetting(EditingWindow* window, const char* key, const char* value) {
    if (!key) return 0;
    const char* v = value ? value : "";
    for (const OptionKey& option : kSettingsKeys) {
        // The length includes the terminating NUL, so the whole key must match and not just its
        // beginning.
        if (!EqualNoCase(key, option.key, std::strlen(option.key) + 1)) continue;
        // Only a capital first letter counts: an empty value leaves each option at its own
        // default, and "no" does not switch off one that is on by default.
        bool on = option.onByDefault ? v[0] != 'N' : v[0] == 'Y';
        OptionFlags = on ? OptionFlags | option.bit : OptionFlags & ~option.bit;
        if (window) window->OptionFlags = OptionFlags;
        return 1;
    }
    // A match of 11 characters guarantees that key[11] can be read, and a digit there that key[12]
    // can. "Component P3" sets index 3; one digit cannot go beyond the ten names.
    if (EqualNoCase(key, "Component P", 11) && IsDigit(key[11]) && key[12] == 0) {
        char* name = ComponentParameterNames[key[11] - '0'];
        std::strncpy(name, v, kComponentParameterNameLimit);
        // strncpy writes no NUL when the value fills all 63 characters.
        name[kComponentParameterNameLimit] = 0;
        return 1;
    }
    if (std::strcmp(key, "Mouse Wheel Step") == 0) {
        const char* p = v;
        int32_t step = ScanInt(p);
        // A step outside 1 to 255 gives the default, not the nearest limit.
        MouseWheelStep = step >= 1 && step <= 255 ? step : kDefaultMouseWheelStep;
        return 1;
    }
    if (std::strcmp(key, "Zoom Factor Values") == 0) {
        // Defaults go in first, so a short list changes only its leading entries: "4,2" gives 4,
        // 2, 4, 2, 1, 4, 2, 1, 4.
        std::memcpy(ZoomStepTable, kDefaultZoomSteps, sizeof ZoomStepTable);
        const char* p = v;
        for (int i = 0; i < 9 && *p; i++) {
            ZoomStepTable[i] = ScanInt(p);
            if (*p) p++;   // the one separator behind each number
        }
        return 1;
    }
    if (std::strcmp(key, "Backup Path") == 0) {
        BackupFolder = *v ? CutText(v, 255) : ProgramFolder() + "Backup";
        return 1;
    }
    if (std::strcmp(key, "Backup Levels") == 0) {
        const char* p = v;
        // Any value beginning with a minus sign becomes -1, so "-5" and "-1" are the same; "3"
        // gives 3, and an empty value gives 1.
        BackupLevelCount = v[0] == '-' ? -1 : IsDigit(v[0]) ? ScanInt(p) : 1;
        return 1;
    }
    if (std::strcmp(key, "Autosave Path") == 0) {
        AutosaveFolder = *v ? CutText(v, 255) : ProgramFolder() + "AutoSave";
        return 1;
    }
    if (std::strcmp(key, "Autosave Timer") == 0) {
        const char* p = v;
        int32_t minutes = IsDigit(v[0]) ? ScanInt(p) : kDefaultAutosaveMinutes;
        // Caps the minutes before multiplying: 1966560 x 1092 = 2147483520 is the largest product
        // that fits in 32 bits. The default of 4 minutes gives 4368 ticks.
        if (minutes > 0x7FFFFFFF / kTicksPerMinute) minutes = 0x7FFFFFFF / kTicksPerMinute;
        AutosaveTicks = minutes * kTicksPerMinute;
        return 1;
    }
    if (std::strcmp(key, "Capture Item Flags") == 0) {
        const char* p = v;
        CaptureItemFlags = *v ? ScanInt(p) : kDefaultCaptureItemFlags;
        return 1;
    }
    return 0;
}

// ProgramPathStem must be set beforehand, because both default folders are built from it.
void ResetOptionSettings() {
    OptionFlags = kDefaultOptionFlags;
    for (int i = 0; i < kComponentParameterCount; i++) {
        std::strncpy(ComponentParameterNames[i], kDefaultParameterNames[i], kComponentParameterNameLimit);
        ComponentParameterNames[i][kComponentParameterNameLimit] = 0;
    }
    MouseWheelStep = kDefaultMouseWheelStep;
    std::memcpy(ZoomStepTable, kDefaultZoomSteps, sizeof ZoomStepTable);
    BackupFolder = ProgramFolder() + "Backup";
    BackupLevelCount = 1;
    AutosaveFolder = ProgramFolder() + "AutoSave";
    AutosaveTicks = kDefaultAutosaveMinutes * kTicksPerMinute;
    CaptureItemFlags = kDefaultCaptureItemFlags;
    AdministratorFlags = 0;
    SetAdministratorPasswordSetting("");
    for (FontDescription& font : SharedFonts) font = DefaultFontDescription(-17, "Courier New");
}

// ---- Fonts

FontDescription DefaultFontDescription(int32_t height, const char* face) {
    // Zeroes the fields not set below: width, escapement, orientation, italic, underline and
    // strike-out.
    FontDescription font = {};
    font.height = height;
    font.weight = 400;
    font.charSet = 1;
    font.outPrecision = 3;
    font.clipPrecision = 2;
    font.quality = 1;
    font.pitchAndFamily = 0x31;
    CopyFace(font.face, face);
    return font;
}

int ParseFontSetting(const char* value, FontDescription* font) {
    if (!value || !*value || !font) return 0;
    const char* p = value;
    int32_t fields[13];
    for (int32_t& field : fields) {
        if (!*p) return 0;
        // ScanInt does not skip blanks. In "-17, 0" the second field reads 0 at the blank, the
        // blank then serves as its separator, and the written 0 lands in the third field.
        field = ScanInt(p);
        if (!*p) return 0;
        p++;   // exactly one separator
    }
    FontDescription read = {};
    read.height = fields[0];
    read.width = fields[1];
    read.escapement = fields[2];
    read.orientation = fields[3];
    read.weight = fields[4];
    // The byte fields keep only the low eight bits, so 300 becomes 44.
    read.italic = uint8_t(fields[5]);
    read.underline = uint8_t(fields[6]);
    read.strikeOut = uint8_t(fields[7]);
    read.charSet = uint8_t(fields[8]);
    read.outPrecision = uint8_t(fields[9]);
    read.clipPrecision = uint8_t(fields[10]);
    read.quality = uint8_t(fields[11]);
    read.pitchAndFamily = uint8_t(fields[12]);
    // The cursor now stands behind the thirteenth separator, so the face name may itself hold
    // blanks and commas.
    CopyFace(read.face, p);
    *font = read;
    return 1;
}

namespace {

// A height beside the screen font's: moved by `by`, held within the 32 bits
// a font height has, however tall the setting made the screen font.
int32_t HeightBeside(int32_t height, int32_t by) {
    // Adding in 64 bits keeps the sum from overflowing before the clamp. A screen height of -17
    // gives -13 for the preview font and -15 for the status and tab fonts.
    int64_t moved = int64_t(height) + by;
    return int32_t(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

}  // namespace

void ReadFontSettings(int pixelsPerInchY) {
    char value[1024];
    // All six reads share the one buffer; each parses its value before the next overwrites it.
    auto read = [&](int which, const char* key, FontDescription fallback) {
        GetSetting(key, value, sizeof value);
        if (!ParseFontSetting(value, &SharedFonts[which])) SharedFonts[which] = fallback;
    };
    read(kPrinterFont, "Printer Font", DefaultFontDescription(-17, "Courier New"));
    read(kScreenFont, "Screen Font", DefaultFontDescription(-17, "Courier New"));
    // The screen font must already be read here, since the next three defaults take their height
    // from it, and the preview font its face too.
    const FontDescription& screen = SharedFonts[kScreenFont];
    read(kPreviewFont, "Preview Font", DefaultFontDescription(HeightBeside(screen.height, 4), screen.face));
    read(kStatusFont, "Status Font", DefaultFontDescription(HeightBeside(screen.height, 2), "Lucida Console"));
    read(kTabFont, "Tab Font", DefaultFontDescription(HeightBeside(screen.height, 2), "Lucida Console"));
    // MulDiv(8, pixels per inch, 72), rounded half away from zero.
    int32_t dialogHeight = -int32_t((8LL * pixelsPerInchY + 36) / 72);
    // At 96 pixels per inch the height is (768 + 36) / 72 = 11, passed as -11.
    read(kDialogFont, "Dialog Font", DefaultFontDescription(dialogHeight, "Helvetica"));
}

// ---- The administrator password

std::string EncodeAdministratorPassword(const char* password, uint64_t salt) {
    if (!password || !*password) return "";
    uint8_t saltBytes[8];
    // Most significant byte first, so a salt of 1 is written "0000000000000001".
    for (int i = 0; i < 8; i++) saltBytes[i] = uint8_t(salt >> (56 - 8 * i));
    std::string saltText = HexOf(saltBytes, 8);
    Sha256Digest check = PasswordCheck(saltText, password);
    return "$S1$" + saltText + "$" + HexOf(check.data(), check.size());
}

void SetAdministratorPasswordSetting(const char* value) {
    passwordSet = value && *value;
    if (!passwordSet) return;
    if (IsStoredPassword(value)) {
        passwordSalt.assign(value + 4, 16);
        for (int i = 0; i < 32; i++) {
            // Relies on IsStoredPassword having admitted only 0-9 and a-f: "3f" gives 3 x 16 + 15
            // = 63.
            auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
            passwordCheck[i] = uint8_t(nibble(value[21 + 2 * i]) << 4 | nibble(value[22 + 2 * i]));
        }
        return;
    }
    // A plain value brings no salt, so a fixed one is used; CheckAdministratorPassword hashes with
    // the same passwordSalt and still matches.
    passwordSalt = "0000000000000000";
    passwordCheck = PasswordCheck(passwordSalt, value);
}

int HasAdministratorPassword() { return passwordSet ? 1 : 0; }

int CheckAdministratorPassword(const char* typed) {
    if (!passwordSet || !typed) return 0;
    Sha256Digest check = PasswordCheck(passwordSalt, typed);
    unsigned differences = 0;
    // Gathers the differences of all 32 bytes without stopping at the first, so the time taken
    // does not show where a mismatch lies.
    for (int i = 0; i < 32; i++) differences |= unsigned(check[i] ^ passwordCheck[i]);
    return differences == 0 ? 1 : 0;
}

std::string NewAdministratorPasswordValue(const char* password) {
    std::random_device source;
    // Each draw fills one 32-bit half of the salt.
    uint64_t salt = (uint64_t(source()) << 32) ^ uint64_t(source());
    return EncodeAdministratorPassword(password, salt);
}

int ReadAdministratorPasswordSetting() {
    char value[256] = {};
    GetSetting(kAdministratorPasswordKey, value, sizeof value);
    SetAdministratorPasswordSetting(value);
    int rewritten = 0;
    if (value[0] && !IsStoredPassword(value)) {
        std::string stored = NewAdministratorPasswordValue(value);
        // The new value has a new salt, so the salt and check value in memory are replaced along
        // with the setting.
        SetAdministratorPasswordSetting(stored.c_str());
        SetSetting(kAdministratorPasswordKey, stored.c_str());
        rewritten = 1;
    }
    // The buffer may still hold the plain password, so it is wiped after its last use.
    WipePasswordText(value, sizeof value);
    return rewritten;
}

void WipePasswordText(char* text, size_t size) {
    // Writes through a volatile pointer are not optimised away, even when the buffer is never read
    // again.
    volatile char* bytes = text;
    for (size_t i = 0; text && i < size; i++) bytes[i] = 0;
}

void WipePasswordText(std::string& text) {
    // Must come before clear(), which only resets the length and leaves the characters in the
    // buffer.
    if (!text.empty()) WipePasswordText(text.data(), text.size());
    text.clear();
}

void LimitPasswordText(std::string& text) {
    const size_t limit = size_t(kAdministratorPasswordLimit);
    if (text.size() <= limit) return;
    // Shortening keeps the buffer: what is cut off is wiped first.
    WipePasswordText(text.data() + limit, text.size() - limit);
    text.resize(limit);
}
