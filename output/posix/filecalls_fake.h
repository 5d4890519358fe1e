// The native stand-in for the windows that the File menu's output commands
// open: it records each question and answers from a script, so that tests
// choose an output, a file name and an export filter as a user would.
// Only native tests include this.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"
#include "output/filecalls.h"

struct FileCallsFake {
    struct Asked {
        OutputFileUse use;
        std::string proposed;
        uint32_t saveTypeCode;
    };
    std::vector<Asked> asked;           // AskOutputFileName, in order
    int confirmFile = 1;                // 0: the save dialog is cancelled
    std::string chosenPath;             // the path confirmed; empty: the proposed one
    uint16_t chosenType = 0;            // the export filter chosen; 0 untouched
    int rename = 1;                     // "Rename current file:" ticked
    int printerOutputCode = 0;          // what the Printer Output dialog ends with
    int printerDialogs = 0;             // how often it was opened
    int gerberAnswer = 0;
    int gerberDialogs = 0;
    Cell* chosenImage = nullptr;        // "Select Image"'s answer
    int imageChoices = 0;
    int printerChoices = 0;             // AcquirePrinter calls
    int printerAcquired = 0;            // what AcquirePrinter answers
    std::vector<std::string> remembered;   // RememberOutputFile
};

FileCallsFake& TheFileCallsFake();
void ResetFileCallsFake();
