// Version 2 files, the oldest PCB documents of the predecessor product:
// option lines of their own and one digit line per object, every length a
// whole number of thousandths of an inch, angles in 1/256 of a turn. Read
// only; they always give a PCB document.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;
struct ObjectLineRun;

constexpr uint16_t kFileTypeLegacy2 = 0x4332;   // "C2"

// Reads a version 2 file (first bytes "Tavrel Version 2." and the minor
// version digit) into the DataFile, following the document reader contract
// (opensequence.h); the window and the file name are not used.
// `requested`'s low 16 bits must be 0 or "C2". Answers (2 << 16) | "C2";
// 0 with nothing changed when the file is not one, and 0 when a read error
// cut it short.
uint32_t ReadLegacyV2File(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                          uint32_t requested);

// Parses one digit line of a file of the given minor version (0 to 7) into
// the DataFile before the insertion point and answers the insertion point
// for the next line (as ParseObjectLine does, version4.h).
Cell* ParseV2ObjectLine(Cell* dataFile, const char* line, Cell* insertion, int minorVersion,
                        ObjectLineRun* run = nullptr);

// Applies one option line of a version 2 file (lengths in thousandths of an
// inch). Answers 1, or 0 for an unknown letter (nothing changed).
int ApplyV2SettingsOption(Cell* dataFile, const char* option);
