/*
 * Translates between the output file records in a document's header and a list of tabs, and checks
 * that list before it is stored. Reading starts from five fixed tabs and lets each usable record
 * enable one file in them or in a tab it adds; storing deletes the old records and writes one for
 * each enabled file. Confirming runs the checks first and stores the way Apply does only when none
 * of them stops it. The fixed tabs must stay at indexes 0 to 4 in the order of GerberTabKind,
 * because both the reader and the layer numbers in the messages count on it.
 */
#include "output/gerbersetup.h"

#include <algorithm>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "dialogs/fillers.h"
#include "format/headerparts.h"
#include "core/sound.h"
#include "platform/messagebox.h"

namespace {

constexpr uint8_t kGerberTypeTag = 1;
constexpr uint8_t kGerberLayerTag = 2;

struct FixedTab {
    GerberTabKind kind;
    const char* name;
    const char* suffix[3];
};
// The row order equals the enum values, so the kind of a fixed tab is also its index. An empty
// third suffix means that the tab has no default for that file.
const FixedTab kFixedTabs[] = {
    {kGerberBoard, "Board", {"SYM", "DRL", "LST"}},
    {kGerberPaste, "Paste", {"TSP", "BSP", ""}},
    {kGerberSilk, "Silk", {"TSS", "BSS", ""}},
    {kGerberMask, "Mask", {"TSM", "BSM", ""}},
    {kGerberCopper, "Copper", {"TOP", "BOT", ""}},
};

bool SameFolded(const std::string& a, const char* b) {
    // Equal lengths are settled first, so the loop cannot run past the end of b.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (FoldCase(uint8_t(a[i])) != FoldCase(uint8_t(b[i]))) return false;
    return true;
}

// A file of a tab enabled with what the record holds.
void Enable(GerberTab& tab, int file, const std::string* suffix, bool option, const std::vector<uint16_t>& layers) {
    // Bits are only added here, so a second record for the same file keeps an option set by the
    // first, while its layers replace the earlier ones.
    tab.flags[size_t(file)] |= kGerberFileEnabled;
    if (option) tab.flags[size_t(file)] |= kGerberFileOption;
    // A null suffix leaves the tab's default in place.
    if (suffix) tab.suffix[size_t(file)] = *suffix;
    // There are layer lists for files 0 and 1 only; file 2 would index past the array.
    if (file < 2) SetGerberLayers(tab, file, layers);
}

int CountKind(const GerberSetup& s, GerberTabKind kind) {
    return int(std::count_if(s.tabs.begin(), s.tabs.end(), [kind](const GerberTab& t) { return t.kind == kind; }));
}

}  // namespace

void SetGerberLayers(GerberTab& tab, int file, const std::vector<uint16_t>& layers) {
    auto& list = tab.layers[size_t(file)];
    // The argument must not be the tab's own list, since assign may not read from the vector it is
    // replacing.
    list.assign(layers.begin(), layers.begin() + long(std::min(layers.size(), kGerberMostLayers)));
}

size_t AddGerberTab(GerberSetup& setup, GerberTabKind kind) {
    GerberTab tab;
    tab.kind = kind;
    if (kind == kGerberMidLayer) {
        // The number comes from a count taken before the insert: with two mid layers present the
        // new tab is "Layer 3". Names are not stored in the document but made again on each read.
        tab.name = "Layer " + std::to_string(CountKind(setup, kGerberMidLayer) + 1);
        // With no non-copper tab the search gives the end, and the insert appends.
        auto at = std::find_if(setup.tabs.begin(), setup.tabs.end(),
                               [](const GerberTab& t) { return t.kind == kGerberNonCopper; });
        // The insert may move the tabs: their start is taken after it.
        const auto inserted = setup.tabs.insert(at, tab);
        return size_t(inserted - setup.tabs.begin());
    }
    tab.name = "N/C " + std::to_string(CountKind(setup, kGerberNonCopper) + 1);
    setup.tabs.push_back(tab);
    return setup.tabs.size() - 1;
}

GerberSetup ReadGerberSetup(Cell* document) {
    GerberSetup s;
    for (const FixedTab& f : kFixedTabs) {
        GerberTab tab;
        tab.kind = f.kind;
        tab.name = f.name;
        for (int i = 0; i < 3; i++) tab.suffix[size_t(i)] = f.suffix[i];
        s.tabs.push_back(tab);
    }
    if (!document) return s;
    if (Cell* out = FindHeaderRecord(document, kHeaderKeyGerberOut)) s.flags = out->value;
    // The walk stops at the first member that is no header record, or when the ring comes back to
    // the document.
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyGerberFile) continue;
        Cell* typeCell = FindSubCell(m, kGerberTypeTag);
        if (!typeCell) continue;
        const std::string suffix = CellName(typeCell);
        if (suffix.empty()) continue;
        const uint8_t type = typeCell->subType;
        bool option = false;
        std::vector<uint16_t> layers;
        bool first = true;
        for (Cell* c = m->link; c; c = c->link) {
            if (c->tag != kGerberLayerTag) continue;
            // A 0 in the first layer cell is the option mark and not a layer: cells 0, 3, 5 give
            // the option and layers 3 and 5. A later 0 counts as a layer number.
            if (first && c->a.i == 0) option = true;
            else layers.push_back(uint16_t(c->a.i));
            first = false;
        }
        // Taken anew for each record, because AddGerberTab may move the tabs and leave older
        // pointers dangling. After such a call only the returned index may be used.
        GerberTab* fixed[5];
        for (int i = 0; i < 5; i++) fixed[i] = &s.tabs[size_t(i)];
        // The low three bits choose the kind of file. Bit 3 marks the bottom side and is masked
        // off, so 11 is handled as 3.
        switch (type & 7) {
        case 0:
        case 1:
            // Outer copper and mid layers share these types, and only the suffix tells them apart;
            // type 8 with "BOT" arrives here as 0 and becomes file 1.
            if (SameFolded(suffix, "TOP") || SameFolded(suffix, "BOT")) {
                Enable(*fixed[kGerberCopper], SameFolded(suffix, "TOP") ? 0 : 1, nullptr, false, layers);
            } else {
                const size_t at = AddGerberTab(s, kGerberMidLayer);
                GerberTab& tab = s.tabs[at];
                Enable(tab, 0, &suffix, option, layers);
                if (type & 1) tab.flags[0] |= kGerberAutoNegative;
            }
            break;
        case 2:
        case 3: {
            GerberTab& tab = *fixed[(type & 7) == 2 ? kGerberMask : kGerberPaste];
            const char* top = (type & 7) == 2 ? "TSM" : "TSP";
            const char* bottom = (type & 7) == 2 ? "BSM" : "BSP";
            // The suffix decides the side first, bit 3 only when it is neither default: type 10
            // with "TSM" is file 0, with "XYZ" file 1.
            const int file = SameFolded(suffix, top) ? 0 : SameFolded(suffix, bottom) ? 1 : (type & 8) ? 1 : 0;
            Enable(tab, file, nullptr, option, layers);
            break;
        }
        case 4: Enable(*fixed[kGerberBoard], 1, &suffix, option, {}); break;
        // The suffix "DWG" switches the option on even when the record has no mark.
        case 5: Enable(*fixed[kGerberBoard], 0, &suffix, option || SameFolded(suffix, "DWG"), layers); break;
        case 6:
            if (SameFolded(suffix, "TSS") || SameFolded(suffix, "BSS")) {
                Enable(*fixed[kGerberSilk], SameFolded(suffix, "TSS") ? 0 : 1, nullptr, option, layers);
            } else {
                const size_t at = AddGerberTab(s, kGerberNonCopper);
                Enable(s.tabs[at], 0, &suffix, option, layers);
            }
            break;
        default: Enable(*fixed[kGerberBoard], 2, &suffix, false, {}); break;
        }
    }
    return s;
}

// The inverse of the switch in ReadGerberSetup; change the two together. A bottom file adds 8 to
// its top file's type, as mask 2 and 10 show, while the three Board files have types of their own.
uint8_t GerberFileType(const GerberTab& tab, int file) {
    switch (tab.kind) {
    case kGerberBoard: return uint8_t(file == 0 ? 5 : file == 1 ? 4 : 7);
    case kGerberPaste: return uint8_t(file ? 11 : 3);
    case kGerberSilk: return uint8_t(file ? 14 : 6);
    case kGerberMask: return uint8_t(file ? 10 : 2);
    case kGerberCopper: return uint8_t(file ? 8 : 0);
    case kGerberMidLayer: return uint8_t((tab.flags[0] & kGerberAutoNegative) ? 1 : 0);
    default: return 6;
    }
}

int StoreGerberSetup(Cell* document, const GerberSetup& setup) {
    Cell* out = GetHeaderRecord(document, kHeaderKeyGerberOut);
    if (!out) return 0;
    out->value = setup.flags;
    // Each round searches from the start, because the record just found is released and cannot be
    // stepped from. It is unlinked before that, so the next search does not meet it.
    for (Cell* m = FindHeaderRecord(document, kHeaderKeyGerberFile); m;
         m = FindHeaderRecord(document, kHeaderKeyGerberFile)) {
        ListUnlink(m);
        ReleaseCellTree(m);
    }
    uint16_t sequence = 0;
    for (const GerberTab& tab : setup.tabs)
        for (int file = 0; file < 3; file++) {
            // A disabled file leaves no record, so its suffix and layers are gone at the next
            // read.
            if (!(tab.flags[size_t(file)] & kGerberFileEnabled)) continue;
            Cell* record = GetNumberedHeaderRecord(document, kHeaderKeyGerberFile, sequence++);
            if (!record) return 0;
            Cell* type = ChainAppendFields(record, kGerberTypeTag, GerberFileType(tab, file), 0, CellWord{}, CellWord{});
            if (!type) return 0;
            const std::string& suffix = tab.suffix[size_t(file)];
            // A longer suffix is cut: "TOPLAYER" is stored as "TOPLAYE".
            SetCellName(type, suffix.data(), std::min(suffix.size(), kGerberSuffixLength));
            Cell* last = type;
            // Each cell is chained behind the one before. After a failed append `last` is null and
            // further calls do nothing, so the single test below covers them all.
            auto add = [&](int64_t n) {
                CellWord word{};
                word.i = n;
                if (last) last = ChainAppendFields(last, kGerberLayerTag, 0, 0, word, CellWord{});
            };
            // The mark has to come before the layers, because the reader accepts a 0 as the option
            // only in the first layer cell.
            if (tab.flags[size_t(file)] & kGerberFileOption) add(0);
            if (file < 2)
                for (uint16_t layer : tab.layers[size_t(file)]) add(layer);
            if (!last) return 0;
        }
    return 1;
}

namespace {

const char kWarningCaption[] = "Gerber Output Warning";
const char kErrorCaption[] = "Gerber Output Error";
const char kSetupLayersAdvice[] =
    "\n\nOnly copper source layers can be selected into\ncopper output files.  The source layer type can be"
    "\nchanged by using the \"Setup Layers\" function.\n\nDo you wish to continue?";

constexpr int kMaxComponentDepth = 64;   // a deeper nest is damage; its inner items are not counted

// The layer type's low three bits; -1 for a number without a LayerRecord.
int LayerTypeOf(Cell* document, uint16_t layer) {
    Cell* record = FindLayer(document, layer);
    Cell* type = record ? FindSubCell(record, kLayerCodeScreen) : nullptr;
    return type ? type->subType & 7 : -1;
}

// The layers that hold at least one line, fill, arc, spiral, pad or text,
// components' items included.
void GatherUsedLayers(Cell* head, std::vector<bool>& used, int depth) {
    for (Cell* m = NextMember(head); m && m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || m->tag == 0) continue;
        switch (ItemKind(m)) {
        case kItemComponent: {
            Cell* inner = m->link;
            // The inner list is entered only when its head has tag 0 and links back to the
            // component, so a damaged link is not followed. The depth limit also ends a nest that
            // contains itself.
            if (inner && inner->tag == 0 && inner->link == m && depth < kMaxComponentDepth)
                GatherUsedLayers(inner, used, depth + 1);
            break;
        }
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemText: used[ItemLayer(m)] = true; break;
        default: break;
        }
    }
}

bool Takes(const GerberTab& tab, int file, uint16_t layer) {
    // A disabled file takes nothing, even if its list still names the layer.
    if (!(tab.flags[size_t(file)] & kGerberFileEnabled) || file > 1) return false;
    const auto& list = tab.layers[size_t(file)];
    return std::find(list.begin(), list.end(), layer) != list.end();
}

// Whether an enabled file of the kinds takes the layer.
bool AnyFileTakes(const GerberSetup& s, uint16_t layer, bool copperTabs) {
    for (const GerberTab& tab : s.tabs) {
        // Mid layers count for both questions, outer copper only when asked for. A plane layer
        // selected just into Top Copper therefore still raises its question.
        if (tab.kind == kGerberMidLayer && Takes(tab, 0, layer)) return true;
        if (copperTabs && tab.kind == kGerberCopper && (Takes(tab, 0, layer) || Takes(tab, 1, layer))) return true;
    }
    return false;
}

bool IsMetricUnit(const char* name) {
    // The escape is the micro sign in Latin-1; it ends before the m, which is no hex digit.
    static const char* const kMetric[] = {"cm", "mm", "\xB5m", "m"};
    for (const char* unit : kMetric)
        if (SameFolded(name, unit)) return true;
    return false;
}

}  // namespace

GerberDialogState OpenGerberDialog(EditingWindow* window) {
    GerberDialogState state;
    state.setup = ReadGerberSetup(window ? window->ActiveDataFile : nullptr);
    // The flag is only set here, never cleared: a document stored in millimetres opens that way
    // under inch units too.
    if (window && IsMetricUnit(window->UnitsTable[0].name)) state.setup.flags |= kGerberOutMillimetres;
    return state;
}

// Collects in three passes: used layers that no file takes, enabled files without a name, then
// files with layers of the wrong type. The user meets them in that order, so a refusal can follow
// questions already answered.
std::vector<GerberCheck> GerberConfirmChecks(Cell* document, const GerberSetup& setup) {
    std::vector<GerberCheck> checks;
    // One entry for each 16-bit layer number, so that a number can index it directly.
    std::vector<bool> used(65536, false);
    if (document) GatherUsedLayers(document, used, 0);
    for (Cell* m = NextMember(document); document && m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer || !used[m->value]) continue;
        const int type = LayerTypeOf(document, m->value);
        std::string name;
        LayerNameOf(m, name);
        if (type == kLayerCopper && !AnyFileTakes(setup, m->value, true))
            checks.push_back({false,
                              "The copper layer \"" + name + "\" contains source data" +
                                  "\nelements but has not been selected into any of the copper\noutput files." +
                                  "\n\nDo you wish to continue?",
                              kWarningCaption});
        if (type == kLayerPlane && !AnyFileTakes(setup, m->value, false))
            checks.push_back({false,
                              "The plane layer \"" + name + "\" contains source data elements" +
                                  "\nbut has not been selected into any of the mid-layer\noutput files." +
                                  "\n\nDo you wish to continue?",
                              kWarningCaption});
    }
    for (const GerberTab& tab : setup.tabs)
        for (int file = 0; file < 3; file++) {
            if (!(tab.flags[size_t(file)] & kGerberFileEnabled)) continue;
            const std::string& suffix = tab.suffix[size_t(file)];
            // A first character that is a space, a control code or above 127 counts as no name.
            // The cast keeps high bytes from turning negative where char is signed.
            if (suffix.empty() || uint8_t(suffix[0]) < 33 || uint8_t(suffix[0]) > 127)
                checks.push_back({true,
                                  "The \"" + tab.name + "\" tab contains an enabled\nbut unnamed output file." +
                                      "\n\nYou must either specify a file name suffix\nor disable the output file.",
                                  kErrorCaption});
        }
    for (size_t t = 0; t < setup.tabs.size(); t++) {
        const GerberTab& tab = setup.tabs[t];
        if (tab.kind != kGerberCopper && tab.kind != kGerberMidLayer) continue;
        for (int file = 0; file < (tab.kind == kGerberCopper ? 2 : 1); file++) {
            if (!(tab.flags[size_t(file)] & kGerberFileEnabled)) continue;
            const bool negative = tab.kind == kGerberMidLayer && (tab.flags[0] & kGerberAutoNegative);
            bool offending = false;
            for (uint16_t layer : tab.layers[size_t(file)]) {
                const int type = LayerTypeOf(document, layer);
                // An unknown layer gives -1 and never offends. Otherwise a positive file objects
                // to non-copper and an auto-negative one to copper; a file that mixes both kinds
                // offends either way. One flag for the whole list keeps it to one question a file.
                if (type >= 0 && (negative ? type == kLayerCopper : type != kLayerCopper)) offending = true;
            }
            if (!offending) continue;
            // Five fixed tabs come before the mid layers, so index 5 is Mid Layer 1.
            const std::string number = std::to_string(int(t) - 4);
            std::string text;
            if (tab.kind == kGerberCopper)
                text = std::string("The ") + (file ? "Bottom" : "Top") +
                       " Copper output file contains one or\nmore non-copper source layers." + kSetupLayersAdvice;
            else if (!negative)
                text = "The copper Mid Layer " + number + " output file contains one or\nmore non-copper source layers." +
                       kSetupLayersAdvice;
            else
                text = "The auto-negative Mid Layer " + number +
                       " output file contains\none or more copper source layers.\n\nOnly non-copper source layers can "
                       "be selected into\nauto-negative power/ground files.  The source layer\ntype can be changed by "
                       "using the \"Setup Layers\"\nfunction.\n\nDo you wish to continue?";
            checks.push_back({false, text, kWarningCaption, tab.kind == kGerberMidLayer});
        }
    }
    return checks;
}

int ApplyGerberDialog(Cell* document, GerberDialogState& state) {
    // The set-up is stored even when no change is pending; only the modified mark depends on
    // applyEnabled.
    if (!document || !StoreGerberSetup(document, state.setup)) return 0;
    if (state.applyEnabled) {
        state.applyEnabled = false;
        SetModified(document, 1);
    }
    return 1;
}

int ConfirmGerberDialog(void* owner, Cell* document, GerberDialogState& state) {
    for (const GerberCheck& check : GerberConfirmChecks(document, state.setup)) {
        if (check.refusal) {
            PlayBeop();
            ShowMessageBox(owner, check.text.c_str(), check.caption, kMessageBoxOk | kMessageBoxIconWarning);
            return 0;
        }
        const unsigned style = kMessageBoxYesNoCancel | kMessageBoxIconWarning | (check.noByDefault ? kMessageBoxDefaultSecond : 0);
        const int answer = ShowMessageBox(owner, check.text.c_str(), check.caption, style);
        if (answer != kMessageAnswerYes) return 0;
    }
    return ApplyGerberDialog(document, state);
}
