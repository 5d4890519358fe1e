// File classes and address commands.
#include "core/associations.h"

#include <cctype>

#include "core/casefold.h"
#include <cstring>

// Supplies the fixed table of file classes, composes the text values for one class, and turns a
// command template plus an address into a program and its parameters. The address path runs in
// order: text goes through PercentEncode, directly or by way of MailToAddress, and the result goes
// to BuildAddressCommand, which refuses raw blanks and quotes instead of encoding them. Apart from
// the table, which is built once and then only read, no state is kept between calls.
const char kRegisterQuestion[] =
    "The selected file types will be registered to open with this program.\n\n"
    "Other programs that open these file types now may no longer do so.\n\nARE YOU SURE?";
const char kRegisterCaption[] = "File Association Warning";

namespace {

// Both ends of the range are included: ".net", ".nt", 1, 9 gives ".net", then ".nt1" to ".nt9",
// ten entries.
std::vector<std::string> Numbered(const std::string& first, const std::string& stem, int from, int to) {
    std::vector<std::string> list;
    if (!first.empty()) list.push_back(first);
    for (int i = from; i <= to; i++) list.push_back(stem + std::to_string(i));
    return list;
}

// `at` is one past the last character tested and must not exceed the text's length; below 4 the
// unsigned subtraction would wrap.
bool EndsWithExe(const std::string& text, size_t at) {
    static const char kExe[] = ".exe";
    if (at < 4) return false;
    for (size_t i = 0; i < 4; i++)
        if (LowerAscii(text[at - 4 + i]) != kExe[i]) return false;
    return true;
}

}  // namespace

// Row order is part of the contract, since masks use the row number: Quorvanta_Net is row 4, so
// its bit is 16. Inserting or moving a row changes the meaning of existing masks.
const std::vector<FileTypeEntry>& FileTypeTable() {
    static const std::vector<FileTypeEntry> table = {
        {"Quorvanta_Text", "ASCII Text", 1, {".txt"}},
        {"Quorvanta_Listing", "ASCII Listing", 1, {".lst"}},
        {"Quorvanta_Log", "ASCII Log", 1, {".log"}},
        {"Quorvanta_Ini", "ASCII Initialization", 1, {".ini"}},
        {"Quorvanta_Net", "ASCII Netlist", 0, Numbered(".net", ".nt", 1, 9)},
        {"Quorvanta_Bom", "ASCII Bill of Material", 0, {".bom"}},
        {"Quorvanta_TeX", "TeX Source", 1, {".tex"}},
        {"Quorvanta_VHDL", "VHDL Source", 1, {".vhd", ".ucf"}},
        {"Quorvanta_Asembler", "Assembler Source", 1, {".asm", ".a86", ".src"}},
        {"Quorvanta_Cpp", "C++ Source", 1, {".c", ".h", ".rc", ".cpp", ".hpp"}},
        {"Quorvanta_DBF", "dBase Spread Sheet", 1, {".dbf"}},
        {"Quorvanta_PCB", "Circuit Board", 2, {".pcb"}},
        {"Quorvanta_SCH", "Circuit Schematic", 3, Numbered(".sch", ".sh", 1, 9)},
        {"Quorvanta_SHT", "Drawing Sheet", 4, {".sht"}},
        {"Quorvanta_DWG", "Drawing Sheet", 4, {".dwg"}},
        {"Quorvanta_Plot", "Gerber Plot", 4,
         {".tsp", ".tss", ".tsm", ".top", ".bot", ".bsm", ".bss", ".bsp", ".pwr", ".gnd", ".ml1", ".ml2", ".ml3",
          ".ml4", ".ml5", ".ml6", ".sgp", ".drl", ".rte", ".sym", ".plt"}},
        {"Quorvanta_SHP", "ESRI Shapes", 4, {".shp"}},
        {"Quorvanta_PIX", "Pixel Image", 7, {".pix"}},
        {"Quorvanta_BMP", "Pixel Image", 7, {".bmp"}},
        {"Quorvanta_JPG", "Pixel Image", 7, {".jpg"}},
        {"Quorvanta_GIF", "Pixel Image", 7, {".gif"}},
        {"Quorvanta_TIF", "Pixel Image", 7, {".tif"}},
        {"Quorvanta_PCX", "Pixel Image", 7, {".pcx"}},
        {"Quorvanta_FIT", "Astro Image", 8, {".fit"}},
        {"Quorvanta_PNG", "Pixel Image", 7, {".png"}},
        {"Quorvanta_ZUV", "Astro Image", 8, {".zuv"}},
    };
    return table;
}

bool IsProgramClass(const char* value) {
    // The size less one leaves out the terminating NUL, so any value that starts with the prefix
    // matches, case included; null is false.
    return value && std::strncmp(value, kAssociationClassPrefix, sizeof kAssociationClassPrefix - 1) == 0;
}

std::string AssociationIconText(const std::string& programStem, int editorKind) {
    return programStem + ".exe," + std::to_string(editorKind);
}

std::string AssociationOpenCommand(const std::string& programStem, int editorKind) {
    // The quotes keep a file path with blanks as one argument.
    return programStem + ".exe -e" + std::to_string(editorKind) + " \"%1\"";
}

std::string PercentEncode(const std::string& text, const char* keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, because a negative char is not valid for isalnum and would give a wrong index
        // into kHex.
        uint8_t b = uint8_t(c);
        // The 0x80 limit stops a locale from passing accented letters through unencoded.
        if (std::isalnum(b) && b < 0x80) out += c;
        else if (std::strchr("-._~", c) && c) out += c;
        else if (keep && c && std::strchr(keep, c)) out += c;
        else {
            out += '%';
            // High half first: a blank, 0x20, becomes "%20".
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string MailToAddress(const std::string& address, const std::string& subject) {
    std::string text = "mailto:" + PercentEncode(address, "@");
    // Nothing extra is kept here, so an "&" in the subject becomes "%26" and cannot begin another
    // mail field.
    if (!subject.empty()) text += "?subject=" + PercentEncode(subject);
    return text;
}

int BuildAddressCommand(const std::string& command, const std::string& address, std::string* program,
                        std::string* parameters, int appendWithoutMark) {
    for (char c : address)
        if (uint8_t(c) <= ' ' || c == '"' || uint8_t(c) == 0x7F) return 0;
    size_t end = std::string::npos;
    // The first ".exe" wins, so blanks in an unquoted path stay in the program, and a later ".exe"
    // stays in the parameters.
    for (size_t i = 4; i <= command.size(); i++)
        if (EndsWithExe(command, i)) {
            end = i;
            break;
        }
    if (end == std::string::npos) return 0;
    std::string exe = command.substr(0, end);
    size_t rest = end;
    if (!exe.empty() && exe[0] == '"') {
        exe.erase(0, 1);
        // The closing quote goes with the opening one; otherwise it would lead the parameters.
        if (rest < command.size() && command[rest] == '"') rest++;
    }
    while (!exe.empty() && exe[0] == ' ') exe.erase(0, 1);
    std::string tail = command.substr(rest);
    while (!tail.empty() && tail[0] == ' ') tail.erase(0, 1);
    size_t mark = tail.find("%1");
    // `mark` stays npos after appending, so the loop below never searches the appended address.
    if (mark == std::string::npos && appendWithoutMark)
        tail += (tail.empty() ? "" : " ") + std::string("\"") + address + "\"";
    for (; mark != std::string::npos; mark = tail.find("%1", mark)) {
        // A mark already directly between quotes takes the bare address; `-u %1` gains quotes of
        // its own.
        bool quoted = mark > 0 && tail[mark - 1] == '"' && mark + 2 < tail.size() && tail[mark + 2] == '"';
        std::string argument = quoted ? address : "\"" + address + "\"";
        tail.replace(mark, 2, argument);
        // Steps over the inserted text: an encoded address may itself contain "%1", as in "%1F",
        // and would otherwise be replaced again without end.
        mark += argument.size();
    }
    *program = exe;
    *parameters = tail;
    return 1;
}
