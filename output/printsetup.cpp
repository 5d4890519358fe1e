/*
 * Reads the Print record into a PrintSetup, with defaults for what is absent, and turns the region
 * bits of a Flags word into a world rectangle for one window. FindOutputRegion takes its manual
 * rectangle from the setup that ReadPrintSetup filled, and may rewrite the caller's region bits.
 */
#include "output/printsetup.h"

#include <cmath>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"

PrintSetup ReadPrintSetup(Cell* head) {
    PrintSetup setup;
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyPrint) : nullptr;
    if (!record) return setup;
    if (Cell* flags = FindSubCell(record, kPrintFlagsTag)) setup.Flags = flags->a.u32[0];
    if (Cell* scaling = FindSubCell(record, kPrintScalingTag)) setup.Scaling = GetCellValue(scaling);
    // The negated comparison also catches a NaN, which fails every comparison; infinity needs the
    // second test.
    if (!(setup.Scaling > 0) || !std::isfinite(setup.Scaling)) setup.Scaling = 1.0;
    for (int i = 0; i < 4; i++)
        if (Cell* bound = FindSubCell(record, uint8_t(kPrintBoundsTag + i))) setup.Bounds[i] = GetCellValue(bound);
    // The mask keeps a stored colour within 0 to 0xFFFFFF, so it can't be mistaken for -1, none.
    if (Cell* transparency = FindSubCell(record, kPrintTransparencyTag))
        setup.TransparencyColour = int32_t(transparency->a.u32[0] & 0xFFFFFF);
    return setup;
}

int FindOutputRegion(EditingWindow* window, uint32_t* flags, const PrintSetup& setup, OutputRegion* r) {
    *r = OutputRegion{};
    uint32_t region = SourceRegionOf(*flags);
    if (region == kBlockRectangle) {
        if (window->DefinedBlock) {
            LineData block;
            DecodeLine(&block, window->DefinedBlock);
            *r = {block.x1, block.y1, block.x2, block.y2};
        } else {
            // The new region is taken up by the second chain of tests, which therefore must not
            // become an else of this one.
            region = kVisibleArea;
            *flags = (*flags & ~3u) | kVisibleArea;
        }
    }
    if (region == kManualRectangle) {
        *r = {setup.Bounds[0], setup.Bounds[1], setup.Bounds[2], setup.Bounds[3]};
    } else if (region == kVisibleArea) {
        // 800 window pixels at zoom 4 span 200 world units.
        const double zoom = window->Zoom > 0 ? window->Zoom : 1;
        r->MinX = window->ViewOrigin.x;
        r->MinY = window->ViewOrigin.y;
        r->MaxX = r->MinX + (window->WindowRect.right - window->WindowRect.left) / zoom;
        r->MaxY = r->MinY + (window->WindowRect.bottom - window->WindowRect.top) / zoom;
    } else if (region == kEntireFile) {
        ListExtents(window->ActiveDataFile, &r->MinX, &r->MinY, &r->MaxX, &r->MaxY);
    }
    return r->MinX < r->MaxX && r->MinY < r->MaxY;
}

