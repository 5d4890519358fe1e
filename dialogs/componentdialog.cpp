// The Edit Component template's fields. See componentdialog.h.
#include "dialogs/componentdialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "graphic/view.h"
#include "resources/components.rh"
#include "resources/dialogs.rh"

constexpr uint8_t kTextLineTag = 13;
constexpr int kComponentFieldLimit = 240;

// The first text line of the component waiting to be placed, or null.
static Cell* ComponentLine(Cell* head) {
    Cell* ring = GetDefaultComponentText(head);
    if (!ring) return nullptr;
    Cell* first = NextMember(ring);
    return first != ring && first->tag == kTextLineTag ? first : nullptr;
}

static std::string LineText(Cell* line) {
    std::string text(65536, '\0');
    int n = CopyCellTextRaw(text.data(), text.size(), line->link);
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

static std::string WordAt(const char* p) {
    char word[1024];
    ReadWord(word, p, sizeof word - 1);
    return word;
}

int InitComponentFields(Cell* head, const char* const* parameterNames, ComponentFields* fields) {
    if (!head || !fields) return 0;
    *fields = ComponentFields{};
    if (DataFileKind(head) == kEditorSchematic) {
        fields->labels[0] = "Symbol:";
        fields->labels[9] = "PCB Footprint:";
    }
    if (parameterNames)
        for (int n = 2; n <= 8; n++)
            if (parameterNames[n]) fields->labels[n] = std::string(parameterNames[n]) + ":";
    Cell* line = ComponentLine(head);
    if (!line) return 1;
    std::string text = LineText(line);
    size_t rotation = text.find("Rotation:");
    if (rotation != std::string::npos) fields->rotation = WordAt(text.c_str() + rotation + 9);
    size_t name = text.find("Name:");
    if (name == std::string::npos) return 1;
    const char* p = text.c_str() + name + 5;
    char word[1024];
    ReadWord(word, p, sizeof word - 1);
    fields->fields[0] = word;
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == ';') p++;
        if (!*p) break;
        if (*p == 'P' && p[1]) {
            int n = p[1] & 0x0F;
            const char* colon = std::strchr(p + 2, ':');
            if (!colon) break;
            p = colon + 1;
            ReadWord(word, p, sizeof word - 1);
            std::string shown = word;
            // Line breaks come back from the format as character 255.
            for (char& c : shown)
                if (uint8_t(c) == 0xFF) c = '\n';
            EscapeFieldText(shown);
            if (n < kComponentFieldCount) fields->fields[n] = shown;
        } else {
            ReadWord(word, p, sizeof word - 1);
        }
    }
    return 1;
}

// The value as a quoted word of the format: backslash and double quote
// escaped, a line break written backslash-n, so that nothing typed can end
// the word or the line.
static void AppendQuotedValue(std::string& line, const char* value) {
    line += '"';
    for (const char* p = value; *p; p++) {
        uint8_t c = uint8_t(*p);
        if (c == '\\' || c == '"') {
            line += '\\';
            line += char(c);
        } else if (c == '\n' || c == '\r' || c == 0xFF) {
            line += "\\n";
        } else {
            line += char(c);
        }
    }
    line += '"';
}

int ConfirmComponentFields(Cell* head, ComponentFields* fields) {
    if (!head || !fields || CheckReadOnly(head, kReadOnlySilently)) return 0;
    std::string name = fields->fields[0].substr(0, kComponentFieldLimit);
    if (name.empty() || uint8_t(name[0]) <= ' ') fields->fields[0] = "<unnamed>";
    Cell* line = ComponentLine(head);
    if (!line) return 0;
    std::string text = LineText(line);
    // The new fields replace everything from the first of the two on, in
    // whichever order the line holds them, so none is written twice.
    size_t cut = std::min(text.find(" Rotation:"), text.find(" Name:"));
    if (cut != std::string::npos) {
        text.resize(cut);
        double rotation = ReadRealText(fields->rotation.c_str()) / 360.0;
        if (rotation != 0.0) {
            // Turns, not degrees: the component applier reads this number as turns.
            char number[64];
            FormatReal(number, sizeof number, rotation, 6);
            text += std::string(" Rotation:") + number + "\xB0";
        }
        for (int n = 0; n < kComponentFieldCount; n++) {
            std::string field = fields->fields[n].substr(0, kComponentFieldLimit);
            if (field.empty()) continue;
            UnescapeFieldText(field.data());
            field.resize(std::strlen(field.c_str()));
            text += n == 0 ? std::string(" Name") : " P" + std::to_string(n);
            text += ':';
            AppendQuotedValue(text, field.c_str());
        }
    }
    FreeChain(line);
    StoreCellText(line, text.c_str());
    int width = TextDisplayWidth(text.c_str());
    line->value = uint16_t(width > 65535 ? 65535 : width);
    return 1;
}
