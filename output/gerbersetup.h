// The set-up of a PCB document's manufacturing output as the Gerber Output
// dialog edits it: its tabs (Board, Paste, Silk, Mask, Copper, mid copper
// layers and other non-copper files), each with up to three files, read
// from the document's GerberOut and GerberFile records and stored back.
// No Gerber or drill file is written: RunGerberOutput is the empty step
// where such output would begin.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

enum GerberTabKind {
    kGerberBoard = 0,
    kGerberPaste = 1,
    kGerberSilk = 2,
    kGerberMask = 3,
    kGerberCopper = 4,
    kGerberMidLayer = 5,
    kGerberNonCopper = 6,
};

constexpr uint32_t kGerberFileEnabled = 1;
constexpr uint32_t kGerberFileOption = 2;
constexpr uint32_t kGerberAutoNegative = 4;   // mid layers only
constexpr size_t kGerberMostLayers = 16;      // source layers of one file
constexpr size_t kGerberSuffixLength = 7;

constexpr uint16_t kGerberOutMillimetres = 1;   // GerberOut's flags
constexpr uint16_t kGerberOutNoStamp = 2;

struct GerberTab {
    GerberTabKind kind = kGerberBoard;
    std::string name;                           // the tab's text
    std::array<std::string, 3> suffix;
    std::array<uint32_t, 3> flags{};            // kGerberFile* bits
    std::array<std::vector<uint16_t>, 2> layers;   // source layers of files 0 and 1
};

struct GerberSetup {
    uint16_t flags = 0;   // GerberOut's: millimetres, no file/date stamp
    std::vector<GerberTab> tabs;
};

// The set-up the dialog opens with: the five fixed tabs with their default
// suffixes, then the document's records (mid layer tabs before the first
// non-copper tab, non-copper tabs at the end). Reads without changing the
// document.
GerberSetup ReadGerberSetup(Cell* document);
// Adds a tab of the kind with its files disabled: a mid layer before the
// first non-copper tab ("Layer " and its number), a non-copper file at the
// end ("N/C " and its number). Answers its index.
size_t AddGerberTab(GerberSetup& setup, GerberTabKind kind);
// Sets a file's source layers: the first 16 are kept.
void SetGerberLayers(GerberTab& tab, int file, const std::vector<uint16_t>& layers);
// Replaces the document's GerberFile records by the enabled files of the
// tabs, in tab and file order with Sequence 0, 1, 2 ..., and sets
// GerberOut's flags (made when missing). 1, or 0 when the pool gives out.
int StoreGerberSetup(Cell* document, const GerberSetup& setup);
// The Gerber file type of a tab's file: bit 3 the bottom side.
uint8_t GerberFileType(const GerberTab& tab, int file);

// Writes nothing: the system stores the set-up only.
int RunGerberOutput(EditingWindow* window);
