/*
 * Writes a drawing as one PostScript page, to a file or a raw printer job, and holds the item walk
 * that fills the page. ExportDrawingPostScript picks the sink and the scale, and
 * WritePostScriptPage emits the set-up, macros and closing. Between them DrawPageContent walks the
 * document's circular member list layer by layer, then again for the through-hole pads. The steps
 * share one VectorPage: StartExportPage must set its Flags, region and Scale, and the caller its
 * file or printer, before the page is written.
 */
#include "output/postscript.h"

#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "filters/pixelimage.h"
#include "graphic/capture.h"
#include "output/printsetup.h"
#include "output/vectortext.h"
#include "platform/messagebox.h"

namespace {

constexpr int kMaxComponentDepth = 64;   // a deeper nest is damage; its inner items are left out

// The line for B must stay first, because the lines after it define their operators through it.
const char* const kMacroLines[] = {
    "/B {bind def} bind def", "/w {setlinewidth} B", "/m {moveto} B", "/l {lineto} B",  "/c {curveto} B",
    "/S {stroke} B",          "/RG {setrgbcolor} B", "/j {setlinejoin} B", "/J {setlinecap} B",
};

// Tag 0 marks the head of a list and header records hold settings, so neither is an item to draw.
bool IsDrawable(const Cell* m) { return m->tag != kTagHeaderRecord && m->tag != 0; }

// The inner list is accepted only when its head has tag 0 and subtype 0 and links back to this
// very component. Otherwise the answer is null and the callers leave the component's contents out.
Cell* InnerHead(Cell* component) {
    Cell* head = component->link;
    return head && head->tag == 0 && head->subType == 0 && head->link == component ? head : nullptr;
}

// The colour of a Layer record by the rule; false when the layer is not
// printed.
bool LayerColour(Cell* record, LayerColourRule rule, uint32_t flags, uint32_t* colour) {
    uint8_t tag = kLayerCodePrint;
    if (rule == kLayerColourPdf && ColourDepthCodeOf(flags) == 0) tag = kLayerCodeScreen;
    // A record without the wanted cell counts as a layer that is not printed.
    Cell* cell = FindSubCell(record, tag);
    if (!cell) return false;
    const uint32_t stored = uint32_t(cell->a.u);
    // A non-zero top byte means not printed: 0x01FFFFFF is refused, while 0x00FFFFFF passes and,
    // once complemented, becomes 0, which is black.
    if (stored & 0xFF000000u) return false;
    // Screen colours are used as they are. Print colours are stored as complements, so a stored
    // 0x00FFFF gives 0xFF0000; the negative flag keeps the stored value, and only under the
    // PostScript rule.
    if (tag == kLayerCodeScreen) {
        *colour = stored;
    } else if (rule == kLayerColourPostScript && (flags & kPrintNegative)) {
        *colour = stored;
    } else {
        *colour = stored ^ 0xFFFFFF;
    }
    return true;
}

// The unsigned cast lifts a negative own colour above 0xFFFFFF, so -1 takes the layer's colour
// while 0x00FF00 is kept.
uint32_t ColourOr(int32_t own, uint32_t layer) { return uint32_t(own) > 0xFFFFFF ? layer : uint32_t(own); }

// One pass over the items for layer N: draws its items and lowers `limit`
// to the highest layer below N that holds a drawable item.
struct LayerPass {
    VectorPage& page;
    uint16_t layer;
    uint32_t colour;
    int32_t limit;
};

// Starting from 0, the limit climbs to the best lower layer met. In the pass for layer 9, items on
// layers 2 and 5 leave 5, in whichever order they come; items on higher layers do not count.
void NoteLower(LayerPass& p, uint16_t layer) {
    if (layer < p.layer && int32_t(layer) > p.limit) p.limit = layer;
}

// An item of a kind that is switched off returns before NoteLower, so it does not earn its layer a
// pass. An item on another layer is only noted. One on this layer is decoded into a local record,
// given the layer's colour if it has none of its own, and passed to the vector writer.
void DrawItem(LayerPass& p, Cell* item, Cell* component) {
    const uint32_t flags = p.page.Flags;
    switch (ItemKind(item)) {
    case kItemLine:
    case kItemArc:
    case kItemSpiral: {
        if (flags & kPrintNoLines) return;
        if (ItemLayer(item) != p.layer) return NoteLower(p, ItemLayer(item));
        if (ItemKind(item) == kItemLine) {
            LineData d;
            DecodeLine(&d, item);
            d.colour = int32_t(ColourOr(d.colour, p.colour));
            VectorLine(p.page, d);
        } else if (ItemKind(item) == kItemArc) {
            ArcData d;
            DecodeArc(&d, item);
            d.colour = int32_t(ColourOr(d.colour, p.colour));
            VectorArcItem(p.page, d);
        } else {
            SpiralData d;
            DecodeSpiral(&d, item);
            d.colour = int32_t(ColourOr(d.colour, p.colour));
            VectorSpiral(p.page, d);
        }
        return;
    }
    case kItemPad: {
        if (flags & kPrintNoPads) return;
        // Through-hole pads have a pass of their own, after every layer.
        if (!(item->subType & kPadSurface)) return;
        if (ItemLayer(item) != p.layer) return NoteLower(p, ItemLayer(item));
        PadData d;
        DecodePad(&d, item);
        d.colour = int32_t(ColourOr(d.colour, p.colour));
        VectorPad(p.page, d);
        return;
    }
    case kItemText: {
        if (flags & kPrintNoTexts) return;
        if (ItemLayer(item) != p.layer) return NoteLower(p, ItemLayer(item));
        TextData d;
        DecodeText(&d, item, component);
        d.colour = int32_t(ColourOr(d.colour, p.colour));
        VectorTextItem(p.page, d);
        return;
    }
    default:
        return;
    }
}

// The through-hole pads of one layer, over everything else as the printed
// raster draws them; vias are left out with the vias, other pads with the
// pads.
void DrawThroughHolePads(VectorPage& page, Cell* head, uint16_t layer, uint32_t colour, int depth) {
    for (Cell* m = PrevMember(head); m && m != head; m = PrevMember(m)) {
        // A grabbed component is passed over together with everything inside it.
        if (!IsDrawable(m) || (ItemMarks(m) & kItemMarkGrabbed)) continue;
        if (ItemKind(m) == kItemComponent) {
            Cell* inner = InnerHead(m);
            if (inner && depth < kMaxComponentDepth) DrawThroughHolePads(page, inner, layer, colour, depth + 1);
        } else if (ItemKind(m) == kItemPad && !(m->subType & kPadSurface) && ItemLayer(m) == layer) {
            // The low three bits of the subtype tell the pad's kind, and 3 is a via. The test is
            // made for each pad, since vias and other pads are switched off by separate flags.
            const bool via = (m->subType & 7) == 3;
            if (page.Flags & (via ? kPrintNoVias : kPrintNoPads)) continue;
            PadData d;
            DecodePad(&d, m);
            d.colour = int32_t(ColourOr(d.colour, colour));
            VectorPad(page, d);
        }
        FlushPageIfFull(page);
    }
}

// Goes from the last member to the first and enters a component's list at the point where the
// component stands. The component argument is null for the document's own items and the inner
// list's head inside a component; DecodeText needs it.
void WalkBackwards(LayerPass& p, Cell* head, Cell* component, int depth) {
    for (Cell* m = PrevMember(head); m && m != head; m = PrevMember(m)) {
        if (!IsDrawable(m)) continue;
        if (ItemMarks(m) & kItemMarkGrabbed) continue;
        if (ItemKind(m) == kItemComponent) {
            Cell* inner = InnerHead(m);
            if (inner && depth < kMaxComponentDepth) WalkBackwards(p, inner, inner, depth + 1);
        } else {
            DrawItem(p, m, component);
        }
        FlushPageIfFull(p.page);
    }
}

// The printer's paper in whole inches is 11 by 17, either way round.
bool IsLedger(const PrinterCaps& caps) {
    if (caps.LogPixelsX <= 0 || caps.LogPixelsY <= 0) return false;
    // The division drops fractions: 3300 by 5100 dots at 300 dpi gives 11 by 17, and a side of
    // 11.5 inches also counts as 11.
    const int w = caps.PhysicalWidth / caps.LogPixelsX, h = caps.PhysicalHeight / caps.LogPixelsY;
    return (w == 17 && h == 11) || (w == 11 && h == 17);
}

void PagePlacement(VectorPage& page, const PrinterCaps& c) {
    const double lx = c.LogPixelsX > 0 ? c.LogPixelsX : 1, ly = c.LogPixelsY > 0 ? c.LogPixelsY : 1;
    // A landscape page is laid on an upright sheet. The origin goes to the right end of the
    // printable area, and after the quarter turn the drawing's x axis runs up the sheet and its y
    // axis to the left. The operands come before the operator, so the order of these calls
    // matters.
    if (c.HorzRes > c.VertRes) {
        EmitLength(page, (c.VertRes + c.PhysicalOffsetY) / ly);
        EmitLength(page, (c.PhysicalWidth - c.PhysicalOffsetX - c.HorzRes) / lx);
        EmitLine(page, "translate");
        EmitLine(page, "90 rotate");
    } else {
        EmitLength(page, c.PhysicalOffsetX / lx);
        // The device measures from the top edge and PostScript from the bottom, so the bottom
        // margin is what remains: 3300 - 50 - 3200 = 50 dots, or 0.167 inch at 300 dpi.
        EmitLength(page, (c.PhysicalHeight - c.PhysicalOffsetY - c.VertRes) / ly);
        EmitLine(page, "translate");
    }
}

void TellPrinterFailure(EditingWindow* window, const PrinterFailure& failure) {
    // The two cursor calls form a pair around the message and must stay balanced.
    SuspendCursor(window, 1);
    PlayOhOh();
    ShowMessageBox(window->Frame, failure.message.c_str(), failure.caption, kMessageBoxOk);
    SuspendCursor(window, 0);
}

}  // namespace

std::string DocumentTitle(Cell* document) {
    char name[1024] = "";
    Cell* record = document ? NextMember(document) : nullptr;
    // Only the first member is looked at; if it is not the file-name record the title is empty, as
    // it is for a null document.
    if (record && record != document && CellKey(record) == kHeaderKeyFileName) CopyRecordText(name, sizeof name, record);
    std::string title;
    // A line break in the name would end the %%Title line early, so control characters go: "a",
    // newline, "b" becomes "ab".
    for (const char* p = name; *p; p++)
        if (uint8_t(*p) >= 0x20 && uint8_t(*p) != 0x7F) title += *p;
    return title;
}

void DrawPageContent(VectorPage& page, Cell* document, LayerColourRule rule) {
    std::vector<Cell*> layers;
    // The header records stand at the front of the list, so the search ends at the first other
    // member.
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyLayer) layers.push_back(m);
    // Above any 16-bit layer number, so the first printed layer is not skipped.
    int32_t limit = 65536;
    for (size_t i = layers.size(); i-- > 0;) {
        Cell* record = layers[i];
        const uint16_t n = record->value;
        // Saves walks over the whole document for empty layers. With records 1, 5 and 9 and items
        // on 9 and 1 only, the pass for 9 leaves the limit at 1, so 5 is skipped and 1 is drawn.
        // This relies on the records standing in ascending order.
        if (int32_t(n) > limit) continue;
        uint32_t colour;
        if (!LayerColour(record, rule, page.Flags, &colour)) continue;
        SetStrokeColour(page, colour);
        EndLine(page);
        LayerPass pass{page, n, colour, 0};
        WalkBackwards(pass, document, nullptr, 0);
        limit = pass.limit;
        // PostScript paints a path in the colour current when it is stroked, so the path is
        // finished before the next layer sets its colour.
        StrokePath(page);
    }
    // Through-hole pads from the lowest layer up, each in its layer's
    // colour; those of a layer that is not printed in the lowest layer's,
    // or black (as stored white paper's complement) when that one is not
    // printed either.
    uint32_t fallback;
    if (layers.empty() || !LayerColour(layers.front(), rule, page.Flags, &fallback))
        fallback = rule == kLayerColourPostScript && (page.Flags & kPrintNegative) ? 0xFFFFFF : 0;
    for (Cell* record : layers) {
        uint32_t colour;
        if (!LayerColour(record, rule, page.Flags, &colour)) colour = fallback;
        DrawThroughHolePads(page, document, record->value, colour, 0);
        StrokePath(page);
    }
}

bool StartExportPage(EditingWindow* window, VectorPage& page, VectorDialect dialect, PrintSetup* setup,
                     OutputRegion* region) {
    StartVectorPage(page, dialect);
    *setup = ReadPrintSetup(window->ActiveDataFile);
    // The flags go in first because FindOutputRegion receives their address and may change them;
    // later code therefore reads page.Flags, not setup->Flags.
    page.Flags = setup->Flags;
    if (!FindOutputRegion(window, &page.Flags, *setup, region)) return false;
    page.MinX = region->MinX, page.MinY = region->MinY, page.MaxX = region->MaxX, page.MaxY = region->MaxY;
    // World lengths become inches through the window's units: a drawing in
    // millimetres prints at its true size too.
    page.Scale = setup->Scaling * InchFactor(window);
    return true;
}

int WritePostScriptPage(PostScriptState& state) {
    VectorPage& page = state.Page;
    // The device measures count only while a printer job is set; for a file the page size comes
    // from the region.
    const PrinterCaps* device = page.Printer ? state.DeviceContext : nullptr;
    EmitLine(page, "%!PS-Adobe-3.0");
    EmitLine(page, "");
    EmitLine(page, "% ----- SETUP COMMANDS.");
    EmitLine(page, "");
    if (device && IsLedger(*device)) EmitLine(page, "%%IncludeFeature: input ( Ledger )");
    EmitLine(page, ("%%Title: " + DocumentTitle(state.Document)).c_str());
    EmitLine(page, "%%Creator: Quorvanta");
    for (const char* text : {"%%CreationDate: ", "%%BoundingBox: ", "%%Pages: 1", "%%PageOrder: Ascending",
                             "%%Requirements: ", "%%DocumentNeededFonts: ", "%%DocumentSuppliedFonts: ",
                             "%%DocumentData: Clean7Bit", "%%LanguageLevel: 2", "%%EndComments"})
        EmitLine(page, text);
    EmitLine(page, "");
    EmitLine(page, "% ----- FORMATTING COMMANDS.");
    EmitLine(page, "");
    if (device) {
        PagePlacement(page, *device);
    } else {
        // The region in world units times Scale gives inches: 4000 units at 0.002 make a page 8
        // inches wide.
        const double w = (page.MaxX - page.MinX) * page.Scale, h = (page.MaxY - page.MinY) * page.Scale;
        EmitInteger(page, 0);
        EmitInteger(page, 0);
        EmitLength(page, w);
        EmitLength(page, h);
        EmitLine(page, "rectclip");
        EmitText(page, "<< /PageSize [");
        EmitLength(page, w);
        EmitLength(page, h);
        TakeBackBlank(page);
        EmitLine(page, "] >> setpagedevice");
    }
    EmitLine(page, "");
    EmitLine(page, "% ----- MACRO DEFINITIONS.");
    EmitLine(page, "");
    for (const char* text : kMacroLines) EmitLine(page, text);
    EmitLine(page, "");
    EmitLine(page, "% ----- DATA FILE.");
    EmitLine(page, "");
    FlushPage(page);
    ResetPathState(page);
    // Sets round line joins and round line caps through the macros, so it must follow their
    // definitions.
    EmitText(page, "1 j 1 J");
    EndLine(page);
    DrawPageContent(page, state.Document, kLayerColourPostScript);
    EndLine(page);
    EmitLine(page, "");
    EmitLine(page, "% ----- CLOSING COMMANDS.");
    EmitLine(page, "");
    EmitLine(page, "showpage");
    EmitLine(page, "%%EOF");
    // Ctrl-D, the end-of-job mark on PostScript printer channels; it is written to a file too.
    EmitBytes(page, "\x04", 1);
    return FlushPage(page);
}

// Runs its checks, then the region and the scale, before a printer job is opened, so a refusal or
// an empty region leaves nothing to abort. The printer is asked for its measures only when no open
// file is given.
int ExportDrawingPostScript(EditingWindow* window, BufferedFile* file) {
    const bool toFile = file && file->handle;
    PrinterCaps caps;
    const bool device = !toFile && PrinterDeviceCaps(&caps);
    if (!window || !window->ActiveDataFile || (!toFile && !device)) {
        PlayBeop();
        return kExportFailed;
    }
    PostScriptState state;
    state.Document = window->ActiveDataFile;
    VectorPage& page = state.Page;
    PrintSetup setup;
    OutputRegion region;
    if (!StartExportPage(window, page, kDialectPostScript, &setup, &region)) return kExportEmptyRegion;
    if (device) {
        const double dpi = double((caps.LogPixelsX + caps.LogPixelsY) / 2);
        const double hr = caps.HorzRes - 1, vr = caps.VertRes - 1;
        const double width = region.MaxX - region.MinX, height = region.MaxY - region.MinY;
        switch (ScaleModeOf(page.Flags)) {
        // In this mode Scaling is the wanted width in inches: 8 inches over a region of 4000 units
        // gives 0.002 inch per unit.
        case kScaleToX: page.Scale = setup.Scaling / width; break;
        case kScaleToY: page.Scale = setup.Scaling / height; break;
        case kScaleToPage: {
            // Dots per unit in each direction; the smaller one lets the whole region fit. With
            // 4800 by 6300 dots and 4000 by 3000 units these are 1.2 and 2.1, and 1.2 over 600 dpi
            // gives 0.002 inch per unit.
            const double byY = vr / height, byX = hr / width;
            page.Scale = (byY <= byX ? byY : byX) / (dpi > 0 ? dpi : 1);
            break;
        }
        default: break;
        }
        state.DeviceContext = &caps;
    }
    state.OriginX = region.MinX;
    state.OriginY = region.MinY;
    if (toFile) {
        page.OutputFile = file;
        return WritePostScriptPage(state) ? kExportWritten : kExportFailed;
    }
    // The device mode of the print set-up names the printer; a block larger
    // than the buffer is not copied and the printer's defaults apply.
    std::vector<char> deviceMode;
    ReadPrinterDeviceMode(&deviceMode);
    // Once cleared, the block also yields an empty printer name and a null device mode below.
    if (deviceMode.size() > kDeviceModeLimit) deviceMode.clear();
    const std::string printer = DeviceNameOf(deviceMode.data(), deviceMode.size());
    PrinterFailure failure;
    RawPrinterJob* job = StartRawPrinterJob(printer.c_str(), deviceMode.empty() ? nullptr : deviceMode.data(),
                                            deviceMode.size(), DocumentTitle(state.Document).c_str(), &failure);
    if (!job) {
        TellPrinterFailure(window, failure);
        return kExportFailed;
    }
    // From here the job must be ended exactly once, on success or failure. Setting it also makes
    // WritePostScriptPage use the device measures.
    page.Printer = job;
    const int written = WritePostScriptPage(state);
    if (!written) {
        EndRawPrinterJob(job, 1);
        TellPrinterFailure(window, {"Write_Printer Failure", "The page could not be sent to the printer."});
        return kExportFailed;
    }
    // A failed end is reported but not followed by an abort, as the job has already been handed to
    // EndRawPrinterJob.
    if (!EndRawPrinterJob(job, 0)) {
        TellPrinterFailure(window, {"End_Doc_Printer Failure", "The printer did not accept the end of the job."});
        return kExportFailed;
    }
    return kExportWritten;
}
