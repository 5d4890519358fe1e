// Text documents back to files: plain and trimmed lines, and the aligned
// table of a CSV or dBASE document as CSV records, each line ended as the
// document's file ended its lines.
#include "format/textwriters.h"

#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/textreaders.h"

namespace {

constexpr uint32_t kTextKindBits = uint32_t(kEditorText) << 16;

// The whole stored text of a TextLine, however long.
std::string TextOfLine(const Cell* line) {
    size_t cells = 0;
    for (const Cell* cell = line->link; cell && cell->tag == 0; cell = cell->link) cells++;
    std::vector<char> buffer(cells * kCellTextSize + 1);
    int length = CopyCellTextRaw(buffer.data(), buffer.size(), line->link);
    return std::string(buffer.data(), size_t(length));
}

// Drops trailing blanks and tabs.
void DropBlanks(std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
    text.resize(end);
}

// Drops trailing characters 0 to 32; with `stopAtFormFeed` a form feed and
// what is before it stay.
void DropControls(std::string& text, bool stopAtFormFeed) {
    size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) {
        if (stopAtFormFeed && text[end - 1] == '\f') break;
        end--;
    }
    text.resize(end);
}

// The form of the lines a writer puts out.
enum LineForm { kFormPlain, kFormTrimmed, kFormCsv };

// Writes every TextLine of the window's active document in the form, each
// followed by the line end the document was read with (CR LF for a new
// one); 1 when every write succeeded.
int WriteLines(EditingWindow* window, BufferedFile* file, int form) {
    if (!window || !file || !window->ActiveDataFile) return 0;
    Cell* head = window->ActiveDataFile;
    const char* lineEnd = LineEndText(DocumentLineEndForm(head));
    std::string out;
    for (Cell* member = NextMember(head); member != head; member = NextMember(member)) {
        if (member->tag != kTagTextLine) continue;
        std::string line = TextOfLine(member);
        switch (form) {
        case kFormPlain:     // the text as typed, a closing form feed kept
            out = TrimmedTextLine(line, 1);
            break;
        case kFormTrimmed:   // hex dumps: nothing after the last visible character
            out = TrimmedTextLine(line, 0);
            break;
        case kFormCsv:       // table lines only
            if (!CsvRecordOfTableLine(line, out)) continue;
            break;
        default:
            return 0;
        }
        out += lineEnd;
        if (!WriteFileBytes(file, out.data(), int64_t(out.size()))) return 0;
    }
    return !file->failed;
}

}  // namespace

std::string TrimmedTextLine(const std::string& line, int keepFormFeed) {
    std::string text = line;
    DropBlanks(text);
    DropControls(text, keepFormFeed != 0);
    return text;
}

int CsvRecordOfTableLine(const std::string& line, std::string& record) {
    record.clear();
    std::string text = line;
    DropBlanks(text);
    if (text.empty() || text[0] != '|') return 0;
    size_t at = 1;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') at++;
        size_t bar = text.find('|', at);
        size_t end = bar == std::string::npos ? text.size() : bar;
        std::string cell = text.substr(at, end - at);
        DropControls(cell, false);
        AppendCsvField(record, cell);
        // A comma only before more text: an empty cell after a closing "|"
        // is no cell.
        at = end + 1;
        if (at < text.size()) record += ',';
    }
    return 1;
}

uint32_t WriteCsvFromTable(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    if (CodeOf(value) != kFileTypeCsv) return 0;
    return WriteLines(window, file, kFormCsv) ? kFileTypeCsv : 0;
}

uint32_t WriteTrimmedText(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    if (CodeOf(value) != kFileTypeHexDump) return 0;
    return WriteLines(window, file, kFormTrimmed) ? kFileTypeHexDump : 0;
}

uint32_t WritePlainText(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    return WriteLines(window, file, kFormPlain) ? kFileTypeText : 0;
}

uint32_t WriteTextDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    uint32_t answer;
    switch (CodeOf(value)) {
    case kFileTypeCsv:       // the table as CSV
        answer = WriteCsvFromTable(window, file, fileName, value);
        break;
    case kFileTypeHexDump:   // the dump's lines, trimmed
        answer = WriteTrimmedText(window, file, fileName, value);
        break;
    default:                 // plain text, dBASE tables and every other code
        answer = WritePlainText(window, file, fileName, value);
        break;
    }
    return answer ? kTextKindBits | answer : 0;
}
