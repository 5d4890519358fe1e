// The key table and the two key-message converters. The table holds the
// PC keyboard's codes and names row by row as listed below; the converters
// differ in where they learn the modifiers (the system, or the messages
// themselves) and in how they treat the numeric keypad.
#include "shell/keys.h"

#include "core/casefold.h"
#include "core/textbuild.h"
#include "platform/sound.h"

// Turns keyboard messages into 16-bit key codes and translates between those codes and key names.
// A listed table is expanded at compile time into one array indexed by scan row and modifier
// column, which both converters and both name lookups read. KeyCodeFromScan refreshes
// ModifierKeyState from the system on each call, while GraphicKeyCodeFromScan updates the same
// variable from the messages it gets, so it must see releases as well as presses. Digits typed on
// the keypad with Alt held gather in a separate number for each converter and come out as one code
// when Alt is released.
uint8_t ModifierKeyState = 0;
// Lock keys that are down now, in the same bits as ModifierKeyState. GraphicKeyCodeFromScan needs
// it to flip a lock once per press, however many repeat messages a held key sends.
uint8_t ToggleKeysHeld = 0;
// The number typed so far with Alt for KeyCodeFromScan, kept within 0 to 255.
int AltNumberCode = 0;
// Kept apart from AltNumberCode so that digits taken by one converter do not come out of the
// other.
int GraphicAltNumberCode = 0;

namespace {

struct KeySource {
    const char* name;
    // For a plain character key the high byte is the scan code and the low byte the character: q
    // is 0x1071. This does not hold for every combination: Shift with F1 is 0x5400 on scan code
    // 0x3B, so a scan code cannot be read back from the high byte.
    uint16_t keyCode;
};

// One listed row: scan code, virtual-key code, then the plain, Shift, Ctrl
// and Alt combinations. Names are Windows-1252 bytes; some hold a blank.
struct KeyRowSource {
    uint8_t scan;
    // One code for all four columns; KeyCodeFromName returns it in the upper half of its answer.
    uint16_t virtualKey;
    KeySource column[kKeyColumns];
};

// The scan code decides a row's place in the finished table, so the order of lines here has no
// effect, but a second line with the same scan code would replace the first. The Alt column of the
// keypad digits (rows 0x47 to 0x52 without minus and plus) must keep the digit in its low byte,
// because AddAltDigit reads it from there.
constexpr KeyRowSource kKeyRowSources[] = {
    {0x00,   0, {{"Null", 0x0000}, {"Null", 0x0000}, {"Null", 0x0000}, {"Null", 0x0000}}},
    {0x01,  27, {{"Esc", 0x011B}, {"Esc", 0x011B}, {"Esc", 0x011B}, {"#Esc", 0x0100}}},
    {0x02,  49, {{"1", 0x0231}, {"!", 0x0221}, {"^1", 0x0200}, {"#1", 0x7800}}},
    {0x03,  50, {{"2", 0x0332}, {"@", 0x0340}, {"^2", 0x0300}, {"#2", 0x7900}}},
    {0x04,  51, {{"3", 0x0433}, {"#", 0x0423}, {"^3", 0x0400}, {"#3", 0x7A00}}},
    {0x05,  52, {{"4", 0x0534}, {"$", 0x0524}, {"^4", 0x0500}, {"#4", 0x7B00}}},
    {0x06,  53, {{"5", 0x0635}, {"%", 0x0625}, {"^5", 0x0600}, {"#5", 0x7C00}}},
    {0x07,  54, {{"6", 0x0736}, {"^", 0x075E}, {"^6", 0x0700}, {"#6", 0x7D00}}},
    {0x08,  55, {{"7", 0x0837}, {"&", 0x0826}, {"^7", 0x0800}, {"#7", 0x7E00}}},
    {0x09,  56, {{"8", 0x0938}, {"*", 0x092A}, {"^8", 0x0900}, {"#8", 0x7F00}}},
    {0x0A,  57, {{"9", 0x0A39}, {"(", 0x0A28}, {"^9", 0x0A00}, {"#9", 0x8000}}},
    {0x0B,  48, {{"0", 0x0B30}, {")", 0x0B29}, {"^0", 0x0B00}, {"#0", 0x8100}}},
    {0x0C, 189, {{"-", 0x0C2D}, {"_", 0x0C5F}, {"^-", 0x0C00}, {"#-", 0x8200}}},
    {0x0D, 187, {{"=", 0x0D3D}, {"+", 0x0D2B}, {"^=", 0x0D00}, {"#=", 0x8300}}},
    {0x0E,   8, {{"BS", 0x0E08}, {"BS", 0x0E08}, {"^BS", 0x0E7F}, {"#BS", 0x0E00}}},
    {0x0F,   9, {{"Tab", 0x0F09}, {"sTab", 0x0F00}, {"^Tab", 0x9400}, {"#Tab", 0xA500}}},
    {0x10,  81, {{"q", 0x1071}, {"Q", 0x1051}, {"^Q", 0x1011}, {"#Q", 0x1000}}},
    {0x11,  87, {{"w", 0x1177}, {"W", 0x1157}, {"^W", 0x1117}, {"#W", 0x1100}}},
    {0x12,  69, {{"e", 0x1265}, {"E", 0x1245}, {"^E", 0x1205}, {"#E", 0x1200}}},
    {0x13,  82, {{"r", 0x1372}, {"R", 0x1352}, {"^R", 0x1312}, {"#R", 0x1300}}},
    {0x14,  84, {{"t", 0x1474}, {"T", 0x1454}, {"^T", 0x1414}, {"#T", 0x1400}}},
    {0x15,  89, {{"y", 0x1579}, {"Y", 0x1559}, {"^Y", 0x1519}, {"#Y", 0x1500}}},
    {0x16,  85, {{"u", 0x1675}, {"U", 0x1655}, {"^U", 0x1615}, {"#U", 0x1600}}},
    {0x17,  73, {{"i", 0x1769}, {"I", 0x1749}, {"^I", 0x1709}, {"#I", 0x1700}}},
    {0x18,  79, {{"o", 0x186F}, {"O", 0x184F}, {"^O", 0x180F}, {"#O", 0x1800}}},
    {0x19,  80, {{"p", 0x1970}, {"P", 0x1950}, {"^P", 0x1910}, {"#P", 0x1900}}},
    {0x1A, 219, {{"[", 0x1A5B}, {"{", 0x1A7B}, {"^[", 0x1A1B}, {"#[", 0x1A00}}},
    {0x1B, 221, {{"]", 0x1B5D}, {"}", 0x1B7D}, {"^]", 0x1B1D}, {"#]", 0x1B00}}},
    {0x1C,  13, {{"CR", 0x1C0D}, {"CR", 0x1C0D}, {"LF", 0x1C0A}, {"#CR", 0x1C00}}},
    {0x1D,  17, {{"Ctl", 0x0000}, {"Ctl", 0x0000}, {"Ctl", 0x0000}, {"Ctl", 0x0000}}},
    {0x1E,  65, {{"a", 0x1E61}, {"A", 0x1E41}, {"^A", 0x1E01}, {"#A", 0x1E00}}},
    {0x1F,  83, {{"s", 0x1F73}, {"S", 0x1F53}, {"^S", 0x1F13}, {"#S", 0x1F00}}},
    {0x20,  68, {{"d", 0x2064}, {"D", 0x2044}, {"^D", 0x2004}, {"#D", 0x2000}}},
    {0x21,  70, {{"f", 0x2166}, {"F", 0x2146}, {"^F", 0x2106}, {"#F", 0x2100}}},
    {0x22,  71, {{"g", 0x2267}, {"G", 0x2247}, {"^G", 0x2207}, {"#G", 0x2200}}},
    {0x23,  72, {{"h", 0x2368}, {"H", 0x2348}, {"^H", 0x2308}, {"#H", 0x2300}}},
    {0x24,  74, {{"j", 0x246A}, {"J", 0x244A}, {"^J", 0x240A}, {"#J", 0x2400}}},
    {0x25,  75, {{"k", 0x256B}, {"K", 0x254B}, {"^K", 0x250B}, {"#K", 0x2500}}},
    {0x26,  76, {{"l", 0x266C}, {"L", 0x264C}, {"^L", 0x260C}, {"#L", 0x2600}}},
    {0x27, 186, {{";", 0x273B}, {":", 0x273A}, {"---", 0x0000}, {"#;", 0x2700}}},
    {0x28, 222, {{"'", 0x2827}, {"", 0x2822}, {" ---", 0x0000}, {" #'", 0x2800}}},
    {0x29, 192, {{"`", 0x2960}, {"~", 0x297E}, {"---", 0x0000}, {"#`", 0x2900}}},
    {0x2A,  16, {{"lshft", 0x0000}, {"lshft", 0x0000}, {"lshft", 0x0000}, {"lshft", 0x0000}}},
    {0x2B, 220, {{"\\ ", 0x2B5C}, {"|", 0x2B7C}, {"^\\ ", 0x2B1C}, {"#\\ ", 0x2B00}}},
    {0x2C,  90, {{"z", 0x2C7A}, {"Z", 0x2C5A}, {"^Z", 0x2C1A}, {"#Z", 0x2C00}}},
    {0x2D,  88, {{"x", 0x2D78}, {"X", 0x2D58}, {"^X", 0x2D18}, {"#X", 0x2D00}}},
    {0x2E,  67, {{"c", 0x2E63}, {"C", 0x2E43}, {"^C", 0x2E03}, {"#C", 0x2E00}}},
    {0x2F,  86, {{"v", 0x2F76}, {"V", 0x2F56}, {"^V", 0x2F16}, {"#V", 0x2F00}}},
    {0x30,  66, {{"b", 0x3062}, {"B", 0x3042}, {"^B", 0x3002}, {"#B", 0x3000}}},
    {0x31,  78, {{"n", 0x316E}, {"N", 0x314E}, {"^N", 0x310E}, {"#N", 0x3100}}},
    {0x32,  77, {{"m", 0x326D}, {"M", 0x324D}, {"^M", 0x320D}, {"#M", 0x3200}}},
    {0x33, 188, {{",", 0x332C}, {"<", 0x333C}, {"---", 0x0000}, {"#,", 0x3300}}},
    {0x34, 190, {{".", 0x342E}, {">", 0x343E}, {"---", 0x0000}, {"#.", 0x3400}}},
    {0x35, 191, {{"/", 0x352F}, {"?", 0x353F}, {"---", 0x0000}, {"#/", 0x3500}}},
    {0x36,  16, {{"rshft", 0x0000}, {"rshft", 0x0000}, {"rshft", 0x0000}, {"rshft", 0x0000}}},
    {0x37, 106, {{"Num*", 0x372A}, {"sNum*", 0x370A}, {"^Num*", 0x9600}, {"#Num*", 0x3700}}},
    {0x38,  18, {{"Alt", 0x0000}, {"Alt", 0x0000}, {"Alt", 0x0000}, {"Alt", 0x0000}}},
    {0x39,  32, {{"Space", 0x3920}, {"Space", 0x3920}, {"Space", 0x3920}, {"Space", 0x3920}}},
    {0x3A,  20, {{"Cplk", 0x0000}, {"Cplk", 0x0000}, {"Cplk", 0x0000}, {"Cplk", 0x0000}}},
    {0x3B, 112, {{"F1", 0x3B00}, {"sF1", 0x5400}, {"^F1", 0x5E00}, {"#F1", 0x6800}}},
    {0x3C, 113, {{"F2", 0x3C00}, {"sF2", 0x5500}, {"^F2", 0x5F00}, {"#F2", 0x6900}}},
    {0x3D, 114, {{"F3", 0x3D00}, {"sF3", 0x5600}, {"^F3", 0x6000}, {"#F3", 0x6A00}}},
    {0x3E, 115, {{"F4", 0x3E00}, {"sF4", 0x5700}, {"^F4", 0x6100}, {"#F4", 0x6B00}}},
    {0x3F, 116, {{"F5", 0x3F00}, {"sF5", 0x5800}, {"^F5", 0x6200}, {"#F5", 0x6C00}}},
    {0x40, 117, {{"F6", 0x4000}, {"sF6", 0x5900}, {"^F6", 0x6300}, {"#F6", 0x6D00}}},
    {0x41, 118, {{"F7", 0x4100}, {"sF7", 0x5A00}, {"^F7", 0x6400}, {"#F7", 0x6E00}}},
    {0x42, 119, {{"F8", 0x4200}, {"sF8", 0x5B00}, {"^F8", 0x6500}, {"#F8", 0x6F00}}},
    {0x43, 120, {{"F9", 0x4300}, {"sF9", 0x5C00}, {"^F9", 0x6600}, {"#F9", 0x7000}}},
    {0x44, 121, {{"F10", 0x4400}, {"sF10", 0x5D00}, {"^F10", 0x6700}, {"#F10", 0x7100}}},
    {0x45, 144, {{"Nmlk", 0x0000}, {"Nmlk", 0x0000}, {"Nmlk", 0x0000}, {"Nmlk", 0x0000}}},
    {0x46, 145, {{"Sclk", 0x0000}, {"Sclk", 0x0000}, {"Sclk", 0x0000}, {"Sclk", 0x0000}}},
    {0x47,  36, {{"Home", 0x4700}, {"Num7", 0x4737}, {"^Home", 0x7700}, {"#Home", 0x0007}}},
    {0x48,  38, {{"Up", 0x4800}, {"Num8", 0x4838}, {"^Up", 0x8D00}, {"#Up", 0x0008}}},
    {0x49,  33, {{"PgUp", 0x4900}, {"Num9", 0x4939}, {"^PgUp", 0x8400}, {"#PgUp", 0x0009}}},
    {0x4A, 109, {{"Num-", 0x4A2D}, {"Num-", 0x4A2D}, {"^Num-", 0x8E00}, {"#Num-", 0x4A00}}},
    {0x4B,  37, {{"Left", 0x4B00}, {"Num4", 0x4B34}, {"^Left", 0x7300}, {"#Left", 0x0004}}},
    {0x4C,  12, {{"sNum5", 0x4C00}, {"Num5", 0x4C35}, {"^Num5", 0x8F00}, {"#Num5", 0x0005}}},
    {0x4D,  39, {{"Right", 0x4D00}, {"Num6", 0x4D36}, {"^Right", 0x7400}, {"#Right", 0x0006}}},
    {0x4E, 107, {{"Num+", 0x4E2B}, {"Num+", 0x4E2B}, {"^Num+", 0x9000}, {"#Num+", 0x4E00}}},
    {0x4F,  35, {{"End", 0x4F00}, {"Num1", 0x4F31}, {"^End", 0x7500}, {"#End", 0x0001}}},
    {0x50,  40, {{"Down", 0x5000}, {"Num2", 0x5032}, {"^Down", 0x9100}, {"#Down", 0x0002}}},
    {0x51,  34, {{"PgDn", 0x5100}, {"Num3", 0x5133}, {"^PgDn", 0x7600}, {"#PgDn", 0x0003}}},
    {0x52,  45, {{"Ins", 0x5200}, {"Num0", 0x5230}, {"^Ins", 0x9200}, {"#Ins", 0x0000}}},
    {0x53,  46, {{"Del", 0x5300}, {"Num.", 0x532E}, {"^Del", 0x9300}, {"#Del", 0x0000}}},
    {0x54,  13, {{"Enter", 0xE00D}, {"sEnter", 0xE00C}, {"^Enter", 0xE00A}, {"#Enter", 0xA600}}},
    {0x57, 122, {{"F11", 0x8500}, {"sF11", 0x8700}, {"^F11", 0x8900}, {"#F11", 0x8B00}}},
    {0x58, 123, {{"F12", 0x8600}, {"sF12", 0x8800}, {"^F12", 0x8A00}, {"#F12", 0x8C00}}},
    {0x5B,  36, {{"Home", 0x4700}, {"Home", 0x4700}, {"Home", 0x4700}, {"Home", 0x4700}}},
    {0x5C,  38, {{"Up", 0x4800}, {"sUp", 0x70E0}, {"^Up", 0x8DE0}, {"#Up", 0x9800}}},
    {0x5D,  33, {{"PgUp", 0x4900}, {"PgUp", 0x4900}, {"PgUp", 0x4900}, {"PgUp", 0x4900}}},
    {0x5F,  37, {{"Left", 0x4BE0}, {"sLeft", 0x73E0}, {"^Left", 0x9BE0}, {"#Left", 0x9B00}}},
    {0x61,  39, {{"Right", 0x4DE0}, {"sRight", 0x74E0}, {"^Right", 0x9DE0}, {"#Right", 0x9D00}}},
    {0x63,  35, {{"End", 0x4F00}, {"End", 0x4F00}, {"End", 0x4F00}, {"End", 0x4F00}}},
    {0x64,  40, {{"Down", 0x5000}, {"sDown", 0x78E0}, {"^Down", 0x91E0}, {"#Down", 0xA000}}},
    {0x65,  34, {{"PgDn", 0x5100}, {"PgDn", 0x5100}, {"PgDn", 0x5100}, {"PgDn", 0x5100}}},
    {0x66,  45, {{"Ins", 0x5200}, {"Ins", 0x5200}, {"Ins", 0x5200}, {"Ins", 0x5200}}},
    {0x67,  46, {{"Del", 0x53E0}, {"sDel", 0x93E0}, {"^Del", 0xA3E0}, {"#Del", 0xA300}}},
    {0x78,   0, {{"\xAB", 0x70AB}, {"\xAC", 0x70AC}, {"\xE6", 0x70E6}, {"\xEA", 0x70EA}}},
};

// Runs at compile time only; without it MakeKeyNameEntry would silently cut a longer name, which
// KeyCodeFromName could then no longer tell from another with the same start.
constexpr bool KeyNamesFit() {
    for (const KeyRowSource& row : kKeyRowSources)
        for (const KeySource& key : row.column) {
            int length = 0;
            while (key.name[length]) length++;
            // Seven characters leave the eighth byte of the entry's name for the NUL.
            if (length > 7) return false;
        }
    return true;
}
static_assert(KeyNamesFit(), "a key name holds at most 7 characters");

// The empty braces zero the name, and at most 7 characters are copied over it, so it ends in a NUL
// whatever its length.
constexpr KeyNameEntry MakeKeyNameEntry(const KeySource& source, uint16_t virtualKey) {
    KeyNameEntry entry{source.keyCode, virtualKey, {}};
    for (int i = 0; i < 7 && source.name[i]; i++) entry.name[i] = source.name[i];
    return entry;
}

// A function cannot return a plain array, so the struct carries it out of BuildKeyNameTable.
struct KeyNameArray {
    KeyNameEntry entry[kKeyNameEntries];
};

// Spreads the listed rows to their places: the entry for a scan code and column sits at scan *
// kKeyColumns + column. A scan code too large for the table stops the build, since a constant
// expression may not write past an array.
constexpr KeyNameArray BuildKeyNameTable() {
    // Rows that are not listed stay zero, with an empty name and key code 0, so pressing such a
    // key yields no code.
    KeyNameArray table{};
    for (const KeyRowSource& row : kKeyRowSources) {
        for (int column = 0; column < kKeyColumns; column++)
            table.entry[row.scan * kKeyColumns + column] =
                MakeKeyNameEntry(row.column[column], row.virtualKey);
    }
    return table;
}

constexpr KeyNameArray kKeyNameArray = BuildKeyNameTable();

}  // namespace

// Gives the array, which is local to this source, a name other sources can use without copying it.
const KeyNameEntry (&KeyNameTable)[kKeyNameEntries] = kKeyNameArray.entry;

// ---- Converters

namespace {

constexpr int kRowAlt = 0x38;
// Scan code 0x4C with the extended flag also lands on this row, as 0x4C + 20 is 0x60.
constexpr int kRowAltToo = 0x60;
constexpr int kRowCtrl = 0x1D;
constexpr int kRowLeftShift = 0x2A;
constexpr int kRowRightShift = 0x36;
constexpr int kRowCapsLock = 0x3A;
constexpr int kRowNumLock = 0x45;
constexpr int kRowScrollLock = 0x46;
constexpr int kRowKeypadFirst = 0x47;   // keypad 7 (Home)
constexpr int kRowKeypadLast = 0x53;    // keypad point (Del)

// The main keyboard's row for each keypad row from 0x47 with Num Lock on;
// the keypad minus (0x4A) and plus (0x4E) keep theirs.
constexpr uint8_t kKeypadMainRow[] = {
    0x08, 0x09, 0x0A, 0x4A, 0x05, 0x06, 0x07, 0x4E, 0x02, 0x03, 0x04, 0x0B, 0x34,
};
// One entry for each row from 0x47 to 0x53, 13 in all; KeyCodeFromScan indexes the array without a
// further check.
static_assert(sizeof(kKeypadMainRow) == kRowKeypadLast - kRowKeypadFirst + 1);

// Virtual-key codes of the modifiers in the system's keyboard state.
constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14;
constexpr int kVkNumLock = 0x90, kVkScroll = 0x91, kVkLeftShift = 0xA0, kVkRightShift = 0xA1;

// Bit 31 of a key message's lParam is set when the key goes up.
bool IsKeyRelease(uint32_t lParam) { return (lParam & 0x80000000u) != 0; }

// The table row of a key message: its scan code, with the extended cursor
// block moved to rows 0x5B to 0x67 and the keypad Enter to row 0x54. Not yet
// reduced modulo 128: the tests on rows see the row as computed.
int KeyMessageRow(uint32_t lParam) {
    // Bits 16 to 23 hold the scan code and bit 24 the extended flag.
    int row = (lParam >> 16) & 0xFF;
    // The cursor block shares its scan codes with the keypad and differs only in this flag: Up is
    // 0x48 on the keypad and 0x48 + 20 = 0x5C on the cursor block. Other extended keys, such as
    // the right Ctrl, keep their row and so act like their twins.
    if (lParam & (1u << 24)) {
        if (row >= kRowKeypadFirst && row <= kRowKeypadLast) row += 20;
        else if (row == 0x1C) row = 0x54;
    }
    return row;
}

bool IsKeypadRow(int row) { return row >= kRowKeypadFirst && row <= kRowKeypadLast; }

// Minus, plus and point are left out because the low byte of their Alt codes is 0, which
// AddAltDigit would take for a typed zero.
bool IsKeypadDigitRow(int row) { return IsKeypadRow(row) && row != 0x4A && row != 0x4E && row != 0x53; }

// The row may be as high as 0xFF, so the remainder keeps the index inside the table.
const KeyNameEntry& KeyEntryAt(int row, int column) {
    return KeyNameTable[(row % kKeyRows) * kKeyColumns + column];
}

// Caps Lock turns small letters into capitals and capitals into small ones.
int ApplyCapsLock(int keyCode) {
    // Drops the scan code and the case bit, so one range test covers both cases. With Caps Lock
    // on, 0x1E61 (a) gives 0x41, passes, and becomes 0x1E41 (A); 0x0231 (1) gives 0x11 and is left
    // alone.
    int folded = keyCode & 0xDF;
    if ((ModifierKeyState & kKeyCapsLock) && folded >= 'A' && folded <= 'Z') keyCode ^= 0x20;
    return keyCode;
}

// Adds the digit of a keypad key typed with Alt (the Alt column holds it in
// the character byte) to an Alt number.
void AddAltDigit(int& altNumber, const KeyNameEntry& entry) {
    // Wraps at 256 after each digit: 6 then 5 gives 65, while 3, 0, 0 gives 3, 30 and then 300 %
    // 256 = 44.
    altNumber = (altNumber * 10 + (entry.keyCode & 0xFF)) % 256;
}

}  // namespace

// Replaces ModifierKeyState as a whole, so anything GraphicKeyCodeFromScan had gathered there from
// messages is overwritten by the system's view.
int ReadModifierState() {
    uint8_t keys[256];
    PlatformKeyboardState(keys);
    uint8_t state = 0;
    // In the system's key state the low bit tells whether a lock is on and the high bit (0x80)
    // whether a key is down, hence the two masks.
    if (keys[kVkNumLock] & 0x01) state |= kKeyNumLock;
    if (keys[kVkScroll] & 0x01) state |= kKeyScrollLock;
    if (keys[kVkCapital] & 0x01) state |= kKeyCapsLock;
    if (keys[kVkControl] & 0x80) state |= kKeyCtrl;
    if (keys[kVkMenu] & 0x80) state |= kKeyAlt;
    if (keys[kVkLeftShift] & 0x80) state |= kKeyLeftShift;
    if (keys[kVkRightShift] & 0x80) state |= kKeyRightShift;
    if (keys[kVkShift] & 0x80) state |= kKeyAnyShift;
    ModifierKeyState = state;
    // No lock key counts as held after a fresh reading, so the next press message of one flips its
    // lock.
    ToggleKeysHeld = 0;
    return state;
}

// Answers 0 for any message that yields no code. Its modifiers are read anew each time, so it does
// not depend on having seen earlier Shift or Ctrl messages.
int KeyCodeFromScan(uint32_t lParam) {
    int row = KeyMessageRow(lParam);
    bool release = IsKeyRelease(lParam);
    ReadModifierState();

    // Comes before the general release test because the release of Alt is what delivers the
    // number. Pressing Alt clears any leftover, and a release without digits answers 0.
    if (row == kRowAlt || row == kRowAltToo) {
        int code = release ? AltNumberCode : 0;
        AltNumberCode = 0;
        return code;
    }
    switch (row) {
    case kRowCtrl:
    case kRowLeftShift:
    case kRowRightShift:
    case kRowCapsLock:
    case kRowNumLock:
    case kRowScrollLock:
        return 0;
    }
    if (release) return 0;

    // Alt wins over Ctrl, and Ctrl over Shift, when several are held.
    int column = (ModifierKeyState & kKeyAnyShift) ? 1 : 0;
    if (ModifierKeyState & kKeyAlt) column = 3;
    else if (ModifierKeyState & kKeyCtrl) column = 2;
    // Without modifiers and with Num Lock on, a keypad key gives the main keyboard's code: keypad
    // 7 moves from row 0x47 to 0x08 and yields 0x0837. The cursor block's rows start at 0x5B and
    // are not affected.
    if (column == 0 && IsKeypadRow(row) && (ModifierKeyState & kKeyNumLock))
        row = kKeypadMainRow[row - kRowKeypadFirst];

    const KeyNameEntry& entry = KeyEntryAt(row, column);
    // The digit is swallowed here and reported only as part of the number when Alt goes up.
    if ((ModifierKeyState & kKeyAlt) && IsKeypadDigitRow(row)) {
        AddAltDigit(AltNumberCode, entry);
        return 0;
    }
    return ApplyCapsLock(entry.keyCode);
}

// Works from the messages alone: modifier and lock messages change ModifierKeyState and yield no
// code, except that releasing Alt delivers its number. A missed release would leave its modifier
// in force for the keys that follow.
int GraphicKeyCodeFromScan(uint32_t lParam) {
    int row = KeyMessageRow(lParam);
    bool release = IsKeyRelease(lParam);

    uint8_t modifier = 0;
    uint8_t toggle = 0;
    switch (row) {
    case kRowAlt:
    case kRowAltToo: modifier = kKeyAlt; break;
    case kRowCtrl: modifier = kKeyCtrl; break;
    case kRowLeftShift: modifier = kKeyLeftShift; break;
    case kRowRightShift: modifier = kKeyRightShift; break;
    case kRowCapsLock: toggle = kKeyCapsLock; break;
    case kRowNumLock: toggle = kKeyNumLock; break;
    case kRowScrollLock: toggle = kKeyScrollLock; break;
    }
    if (modifier) {
        if (!release) {
            ModifierKeyState |= modifier;
            return 0;
        }
        // The release of the left Shift clears both Shift bits.
        ModifierKeyState &= uint8_t(~(modifier == kKeyLeftShift ? kKeyAnyShift : modifier));
        if (modifier != kKeyAlt) return 0;
        // Cleared on release, not on press as in KeyCodeFromScan, so repeat messages of a held Alt
        // do not wipe digits already typed.
        int code = GraphicAltNumberCode;
        GraphicAltNumberCode = 0;
        return code;
    }
    if (toggle) {
        if (release) {
            // Releasing a lock key leaves the lock as it is and only allows the next press to flip
            // it again.
            ToggleKeysHeld &= uint8_t(~toggle);
        } else if (!(ToggleKeysHeld & toggle)) {
            ModifierKeyState ^= toggle;
            ToggleKeysHeld |= toggle;
        }
        return 0;
    }
    if (release) return 0;

    int column = 0;
    bool numLock = (ModifierKeyState & kKeyNumLock) != 0;
    // Shift reverses Num Lock for the keypad: with Num Lock on, keypad 7 is 0x4737 (Num7) alone
    // and 0x4700 (Home) with Shift; with it off, the other way round.
    if (ModifierKeyState & kKeyAnyShift) {
        column = 1;
        numLock = !numLock;
    }
    // The keypad choice comes last, so Alt and Ctrl override it. Unlike KeyCodeFromScan, keypad
    // digits stay in their own row and keep the keypad's scan code.
    if (ModifierKeyState & kKeyAlt) column = 3;
    else if (ModifierKeyState & kKeyCtrl) column = 2;
    else if (IsKeypadRow(row)) column = numLock ? 1 : 0;

    const KeyNameEntry& entry = KeyEntryAt(row, column);
    if ((ModifierKeyState & kKeyAlt) && IsKeypadDigitRow(row)) {
        AddAltDigit(GraphicAltNumberCode, entry);
        return 0;
    }
    return ApplyCapsLock(entry.keyCode);
}

// ---- Names

int KeyCodeFromName(const char* name) {
    char wanted[8] = {};
    int length = 0;
    // A blank or control character ends the name, and at most 7 characters are read. The cast
    // matters for name bytes from 0x80 up, which would be negative in a signed char and end the
    // name too early.
    while (name && length < 7 && static_cast<unsigned char>(name[length]) > 0x20) {
        wanted[length] = name[length];
        length++;
    }
    // An empty or null name stands for the space bar. It must not reach the search, where it would
    // match the first entry with an empty name.
    if (length == 0) return KeyCodeFromName("Space");
    // The first match in table order wins, so "Home" finds the keypad's row 0x47 before the cursor
    // block's 0x5B, and "Q" finds the small q. "F5" gives virtual key 116 above 0x3F00, that is
    // 0x743F00.
    for (const KeyNameEntry& entry : KeyNameTable) {
        // Both names end in a NUL within their 8 bytes.
        if (EqualNoCase(entry.name, wanted, 8)) return (int(entry.virtualKey) << 16) | entry.keyCode;
    }
    // "Null" also answers 0, so a caller cannot tell it from an unknown name.
    return 0;
}

// Expects the bare 16-bit code; an answer of KeyCodeFromName with its virtual key still in the
// upper half matches nothing and gives an empty text. Where keys share a code, the lowest row
// names it: 0 is "Null" and 0x4700 "Home".
int KeyNameFromCode(int keyCode, char* buffer, size_t size) {
    for (const KeyNameEntry& entry : KeyNameTable) {
        if (entry.keyCode == keyCode) return CopyText(buffer, size, entry.name);
    }
    return CopyText(buffer, size, "");
}
