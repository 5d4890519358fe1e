// Version 3 files of the predecessor product's DOS generation: PCB and
// schematic documents as option lines of their own and one digit line per
// object, optionally followed by binary "PIX96b" image blocks that end the
// file. Read only. The HPGL and G-code importers share the option parser.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;
struct ObjectLineRun;

constexpr uint16_t kFileTypeLegacy3 = 0x4333;   // "C3"

// The setting that chooses how the numbers of a version 3 file are read: a
// value beginning with "mil" (any case) takes them as mils, anything else
// as thousandths of an inch.
constexpr const char* kImportV3UnitsKey = "Import V3 Units";

// How the numbers of a version 3 file are taken.
struct V3ImportUnit {
    double scale;          // file number to document length
    uint8_t pointSub;      // ValueCell sub-type of coordinates
    uint8_t sizeSub;       // ValueCell sub-type of widths, sizes and radii
};
// The import unit the setting chooses.
V3ImportUnit ChooseV3ImportUnit();

// Reads a version 3 file (first bytes "Tavrel Version 3.") into the
// DataFile, following the document reader contract (opensequence.h); the
// window and the file name are not used. `requested`'s low 16 bits must be
// 0 or "C3". Answers (3 << 16) | "C3" for a schematic, (2 << 16) | "C3" for
// a PCB; 0 with nothing changed when the file is not one, and 0 when a read
// error cut it short.
uint32_t ReadLegacyV3File(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                          uint32_t requested);

// Parses one digit line into the DataFile before the insertion point and
// answers the insertion point for the next line (as ParseObjectLine does,
// version4.h).
Cell* ParseV3ObjectLine(Cell* dataFile, const char* line, Cell* insertion, const V3ImportUnit& unit,
                        ObjectLineRun* run = nullptr);

// A layer reference at the cursor: a number below 15 is that layer, 15 and
// above the ratsnest layer 0xFFFF; a word is a letter code (D Drawing,
// P Paste, C Copper, M Mask, else Silk, then the first letter of the
// layer's name). 0 when nothing matches.
int ResolveV3Layer(Cell* dataFile, const char*& cursor);

// Applies one option line ("-b", "-dp", "-dy", "-gd", "-gr", "-gz", "-h",
// "-l", "-nc", "-p", "-t", "-y") with lengths read in the import unit.
// Answers 1, or 0 for an unknown letter (nothing changed).
int ApplyV3SettingsOption(Cell* dataFile, const char* option, const V3ImportUnit& unit);

// Reads the PIX96b image blocks at the file's position into PixelArray
// items. 1 when at least one block was read; 0 after PlayBeop when the
// first header is missing or damaged.
int ReadPix96b(Cell* dataFile, BufferedFile* file, const V3ImportUnit& unit);
