// The set-up of a PCB document's manufacturing output as the Gerber Output
// dialog edits it: its tabs (Board, Paste, Silk, Mask, Copper, mid copper
// layers and other non-copper files), each with up to three files, read
// from the document's GerberOut and GerberFile records and stored back;
// the questions Confirm asks before it stores, and what Apply and Confirm
// do to the document. The files themselves are written by gerberwriter.h.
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

// ---- The dialog's rules, on a record of what its controls hold.

struct GerberDialogState {
    GerberSetup setup;
    bool applyEnabled = false;   // a change since the last store
};

// The dialog's opening state: the document's set-up, millimetres also
// when the window's first unit is a metric one ("cm", "mm", "µm", "m").
GerberDialogState OpenGerberDialog(EditingWindow* window);

// One question or refusal of Confirm, in the order they are put.
struct GerberCheck {
    bool refusal;          // an enabled file without a suffix: OK only, the dialog stays
    std::string text;
    const char* caption;   // "Gerber Output Warning" or "Gerber Output Error"
    bool noByDefault = false;   // a mid layer's question: No is the default button
};
// What Confirm asks before storing: copper and plane layers holding items
// that no enabled file takes, enabled files without a suffix, copper files
// with non-copper source layers and auto-negative planes with copper ones
// (each file at most once).
std::vector<GerberCheck> GerberConfirmChecks(Cell* document, const GerberSetup& setup);

// Apply: stores the set-up; when a change was pending the document is
// marked modified and Apply disabled. 1, or 0 when the pool gave out.
int ApplyGerberDialog(Cell* document, GerberDialogState& state);
// Confirm: puts the checks to the user through message boxes owned by
// `owner` (a warning answered other than Yes, or any refusal, stops) and
// stores as Apply does. 1 when stored and the dialog may close, 0 when it
// stays open with the document unchanged.
int ConfirmGerberDialog(void* owner, Cell* document, GerberDialogState& state);
