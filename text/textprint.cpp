// The page layout of text printing.
#include "text/textprint.h"

#include <cstdlib>

#include "core/cell.h"
#include "core/textscan.h"
#include "core/textchain.h"
#include "text/textedit.h"

namespace {

constexpr char kFormFeed = 0x0C;
constexpr uint8_t kTagNameRecord = 1;
constexpr const char* kDefaultJobName = "QuorTxt File";

}  // namespace

PrintCursor StartPrintLayout(Cell* dataFile) { return PrintCursor{dataFile, dataFile}; }

// The cursor rests on the last line laid out, so each call steps on before reading. With
// lineHeight 100 and pageHeight 300, lines go at 0 and 100; a third would need 200 + 100 < 300. A
// page of blank lines still answers 1 with an empty list.
int LayoutNextPage(PrintCursor& cursor, int lineHeight, int pageHeight, std::vector<PrintedLine>* lines) {
    lines->clear();
    if (!cursor.head || !cursor.line) return 0;
    Cell* next = cursor.line;
    if (!NextItem(next)) return 0;
    int y = 0;
    do {
        cursor.line = next;
        std::string text = TextLineString(next);
        std::string printed = PrintedLineText(text);
        if (!printed.empty()) lines->push_back(PrintedLine{y, printed});
        y += lineHeight;
        // The line is already listed whole, text after the form feed included; the next page
        // begins with the following line.
        if (text.find(kFormFeed) != std::string::npos) break;
        next = cursor.line;
    } while (y + lineHeight < pageHeight && NextItem(next));
    return 1;
}

std::string PrintedLineText(const std::string& line) {
    // Only blanks are cut, so a trailing tab still prints as blanks.
    size_t end = line.find_last_not_of(' ');
    std::string out;
    if (end == std::string::npos) return out;
    for (size_t i = 0; i <= end; i++) {
        char c = line[i];
        if (c == kFormFeed) continue;
        // With "ab" already out, a tab adds 8 - 2 = 6 blanks.
        if (c == '\t') out.append(kTabStop - out.size() % kTabStop, ' ');
        else out.push_back(c);
    }
    return out;
}

std::string PrintJobName(Cell* dataFile) {
    Cell* first = dataFile ? NextMember(dataFile) : nullptr;
    if (!first || first == dataFile || first->tag != kTagNameRecord) return kDefaultJobName;
    char name[256];
    CopyCellText(name, sizeof name, first->link);
    return name;
}

int PrinterFontHeight(int screenHeight, int printerDotsPerInch, int screenDotsPerInch) {
    if (screenDotsPerInch <= 0) return -std::abs(screenHeight);
    // Multiplying first keeps precision: 16 * 600 / 96 gives 100, where 600 / 96 alone would round
    // to 6.
    return -(std::abs(screenHeight) * printerDotsPerInch / screenDotsPerInch);
}
