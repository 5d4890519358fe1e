// Fuzz target for the open sequence: the first byte chooses the requested
// editor kind and whether a file dialog's preview asks, the second the
// FileTypeCode and the file's name; the rest is the file, written into the
// target's scratch folder. Every reader the open sequence may try is then
// offered the file on its own, in the sequence's order, each on a new
// DataFile with the file opened afresh. A reader that refuses the file must
// leave it as it was: nothing added to or changed in the DataFile, the file
// at the byte and block where it stood (the readers of the import chain
// follow one another without going back to the first byte). Last, OpenDocumentFile
// opens the file and must answer what the first reader that took it
// answered, and mark the DataFile with that kind and code; a file whose
// first bytes name an image format that the image reader refused opens as
// nothing at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "document_state.h"
#include "filters/importchain.h"
#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"
#include "format/chains.h"
#include "format/opensequence.h"
#include "format/textreaders.h"
#include "platform/posix/messagebox_fake.h"
#include "scratch.h"
#include "core/editwindow.h"

namespace {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t);

struct Step {
    Reader reader;
    int chain;   // 0 images, 1 imports, 2 text as requested, 3 text detected
};

// The readers in the open sequence's order: the image chain, the import
// chain's rows (native files first, then the foreign formats), and the text
// readers, first with the code as requested, then with the code detected.
std::vector<Step> ReaderSteps() {
    std::vector<Step> steps = {{OpenPixelImageDocument, 0}};
    size_t count = 0;
    const ImporterRow* rows = ImportChainRows(&count);
    for (size_t i = 0; i < count; i++) steps.push_back({rows[i].reader, 1});
    for (int chain : {2, 3})
        for (Reader reader : {ReadCsvFile, ReadDbaseTable, ReadTextFile, ReadHexDump}) steps.push_back({reader, chain});
    return steps;
}

const std::vector<Step> kSteps = ReaderSteps();

// Whether the chain runs for the requested kind.
bool ChainRuns(int chain, uint32_t kind) {
    switch (chain) {
    case 0: return kind == 0 || kind >= kEditorPixel;
    case 1: return kind == 0 || kind >= kEditorPcb;
    case 2: return kind == 0 || kind == kEditorText;
    default: return kind != kEditorText;
    }
}

const uint16_t kCodes[] = {0,
                           kFileTypeText,
                           kFileTypeCsv,
                           kFileTypeDbase,
                           kFileTypeHexDump,
                           kFileTypeNative6,
                           kFileTypeNative5,
                           kFileTypeLegacy4,
                           kFileTypeLegacy3,
                           kFileTypeLegacy2};
const char* const kNames[] = {"file.txt", "table.csv", "TABLE.CSV", "table.dbf", "board.pcb", "sheet.sch",
                              "plot.drw", "data"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static BufferedFile* file = NewBufferedFile();
    const uint32_t kind = data[0] % 10;
    const bool preview = data[0] & 0x80;
    const uint16_t code = kCodes[data[1] % (sizeof kCodes / sizeof kCodes[0])];
    const std::string path =
        fuzzscratch::Path("opensequence", kNames[(data[1] >> 4) % (sizeof kNames / sizeof kNames[0])]);
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(data + 2, 1, size - 2, out);
        std::fclose(out);
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    if (!window) return 0;
    window->SubWindowMark = preview ? kFileDialogPreviewMark : kSubWindowMark;   // 1 keeps the recall list out

    uint32_t expected = 0;
    bool damagedImage = false;   // an image format by its first bytes that its reader refused
    for (const Step& step : kSteps) {
        if (expected || damagedImage) break;
        if (!ChainRuns(step.chain, kind)) continue;
        Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
        if (!head) std::abort();
        if (!OpenReadFile(file, path.c_str())) std::abort();
        ReadFileBlock(file);
        std::vector<uint64_t> documentBefore = fuzzstate::DocumentState(head);
        std::vector<uint64_t> fileBefore = fuzzstate::FileState(file);
        expected = step.reader(window, head, file, path.c_str(), step.chain == 3 ? 0 : code);
        if (!expected && fuzzstate::DocumentState(head) != documentBefore) std::abort();
        if (!expected && fuzzstate::FileState(file) != fileBefore) std::abort();
        if (!expected && step.chain == 0) {
            const char* format = nullptr;
            const uint16_t named = IdentifyPixelFormat(file->buffer, file->count, &format);
            damagedImage = named && (code == 0 || code == named);
        }
        CloseFile(file);
        ReleaseCellTree(head->link);
    }

    ResetMessageBoxFake();
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    if (!head) std::abort();
    uint32_t answer = OpenDocumentFile(window, head, path.c_str(), KindAndCode(kind, code));
    if (answer != expected) std::abort();
    if (answer && (head->value != CodeOf(answer) || head->link->value != CodeOf(answer) ||
                   head->link->subType != uint8_t(KindOf(answer))))
        std::abort();
    ReleaseCellTree(head->link);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return 0;
}
