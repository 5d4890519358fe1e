// The native stand-in for the output commands' windows (filecalls_fake.h).
#include "output/posix/filecalls_fake.h"

// The one instance is built at the first call, so a test and the functions below share the same
// script and records.
FileCallsFake& TheFileCallsFake() {
    static FileCallsFake fake;
    return fake;
}

// Assigns over the same object: references to the fake stay valid, while its records are gone and
// its answers are the defaults again.
void ResetFileCallsFake() { TheFileCallsFake() = FileCallsFake{}; }

int AskOutputFileName(EditingWindow*, OutputFileUse use, const std::string& proposed, uint32_t saveTypeCode,
                      OutputFileChoice* choice) {
    FileCallsFake& fake = TheFileCallsFake();
    // Recorded before the answer is looked at, so a cancelled question counts too; choice is then
    // left untouched.
    fake.asked.push_back({use, proposed, saveTypeCode});
    if (!fake.confirmFile) return 0;
    choice->path = fake.chosenPath.empty() ? proposed : fake.chosenPath;
    choice->typeCode = fake.chosenType;
    choice->rename = fake.rename;
    return 1;
}

int RunPrinterOutputDialog(EditingWindow*) {
    FileCallsFake& fake = TheFileCallsFake();
    fake.printerDialogs++;
    return fake.printerOutputCode;
}

int RunGerberOutputDialog(EditingWindow*) {
    FileCallsFake& fake = TheFileCallsFake();
    fake.gerberDialogs++;
    return fake.gerberAnswer;
}

Cell* ChoosePixelArrayItem(EditingWindow*) {
    FileCallsFake& fake = TheFileCallsFake();
    fake.imageChoices++;
    return fake.chosenImage;
}

int AcquirePrinter(EditingWindow*) {
    FileCallsFake& fake = TheFileCallsFake();
    fake.printerChoices++;
    return fake.printerAcquired;
}

// A null path is kept as an empty entry, since a std::string can't be built from null.
void RememberOutputFile(const char* path) { TheFileCallsFake().remembered.push_back(path ? path : ""); }
