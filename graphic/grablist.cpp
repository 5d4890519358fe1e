// GrabList nodes: grabbing, committing as one undo step, dropping.
#include "graphic/grablist.h"

#include "core/datafile.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/pixelbuffer.h"
#include "core/pixelturns.h"
#include "core/layerlooks.h"
#include "core/undo.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"

namespace {

constexpr uint8_t kMergedMark = 0x80;   // a replacement's sub-cell already overwritten

inline bool IsBackLink(const Cell* sub) { return sub->tag == 0 && sub->subType == 0 && sub->a.u == 0; }

// Links a copy of the sub-cell right after `last`; answers the copy, or
// null when the pool gave out.
Cell* AppendCopy(Cell* last, const Cell* sub) {
    Cell* copy = AllocCell();
    if (!copy) return nullptr;
    *copy = *sub;
    copy->link = last->link;
    last->link = copy;
    return copy;
}

Cell* LastSubCell(Cell* cell) {
    while (cell->link) cell = cell->link;
    return cell;
}

// A new node at the end of the list for the item; null when the pool gave out.
Cell* AppendNode(EditingWindow* window, Cell* item, int mode) {
    uint32_t tagWord = CellTagWord(item);
    uint8_t tag = uint8_t((tagWord & ~0x30u) | ((mode & 0x0F) << 4));
    return ListAppendTagged(&window->GrabList, (tagWord & ~0xFFu) | tag);
}

// Appends the back-link after `last`, the node's last sub-cell.
int AppendBackLinkAndMark(EditingWindow* window, Cell* node, Cell* last, Cell* item, int mode, bool attentionMode) {
    if (!ChainAppendValue(last, 0, 0, WordOfInt(0), WordOfPtr(item))) {
        DeleteRecord(node);
        return 0;
    }
    if (attentionMode) item->tag |= kItemMarkAttention;
    else if (!(mode & kGrabModeNoMark)) item->tag |= kItemMarkGrabbed;
    if (!(mode & kGrabModeNoHighlight)) DrawItemHighlighted(window, item);
    return 1;
}

bool IsAmpersandReference(Cell* item) {
    for (Cell* sub = item->link; sub; sub = sub->link) {
        if (sub->tag != 0) continue;
        const char* c = CellChars(sub);
        return c[0] == '&' && c[1] != 0 && c[2] == 0;
    }
    return false;
}

// Clears the marks of every item of a component's list, nested ones too,
// frames the outlines of its lines and takes everything into the rectangle.
void SettleNewComponent(Cell* component, Extents* extents, int depth) {
    Cell* head = component->link;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        m->tag &= kItemKindMask;
        if (ItemKind(m) == kItemLine) UpdateVertexBounds(m, nullptr);
        if (ItemKind(m) == kItemComponent && IsNewComponentNode(m) && depth < 64) SettleNewComponent(m, extents, depth + 1);
        GrowExtents(extents, m);
    }
}

// Whether the working copy holds its item's attributes in the item's order,
// and both end in nothing but text: the usual case, as a grab makes a copy
// and moving leaves it. Each attribute of the copy then lands on its
// counterpart at the same place, which is what the general merge finds for
// it.
bool InItemOrder(Cell* node, Cell* item) {
    Cell* r = item->link;
    Cell* sub = node->link;
    for (; sub && sub->tag != 0; sub = sub->link, r = r->link)
        if (!r || r->tag != sub->tag || (sub->tag & kMergedMark)) return false;
    for (; sub; sub = sub->link)
        if (sub->tag != 0) return false;
    for (; r; r = r->link)
        if (r->tag != 0) return false;
    return true;
}

// BuildReplacement for a copy in its item's order: the replacement takes
// the copy's own cells, which hold what the merge would write over copies of
// the item's, instead of copies of them (the node is deleted after the
// commit anyway and keeps no chain). Its text, or when the copy's text is
// not taken, copies of the item's. Null, with the node untouched, when the
// pool gave out.
Cell* TakeOverCopy(Cell* node, Cell* item, uint32_t tagWord, bool takeText) {
    Cell* replacement = AllocTaggedCell(tagWord);
    if (!replacement) return nullptr;
    Cell* lastAttribute = replacement;
    Cell* text = node->link;
    for (; text && text->tag != 0; text = text->link) lastAttribute = text;
    replacement->link = node->link;
    node->link = nullptr;
    if (!takeText || !text) {
        // The item keeps its own text; a copy's text goes.
        FreeChain(lastAttribute);
        Cell* end = lastAttribute;
        Cell* itemText = item->link;
        while (itemText && itemText->tag != 0) itemText = itemText->link;
        for (Cell* t = itemText; t; t = t->link)
            if (!(end = AppendCopy(end, t))) break;
    }
    for (Cell* r = replacement->link; r; r = r->link)
        r->tag &= uint8_t(~kMergedMark);
    return replacement;
}

// The copy of a document item with the changed cells of its working copy
// merged in; null when the pool gave out.
Cell* BuildReplacement(Cell* node, Cell* item) {
    // Text is taken over only from a copy whose second point was carried,
    // and never over a label reference ("&" and one character): the copy of
    // such a text shows what the reference names, which must not replace it.
    bool takeText = (node->tag & kGrabSecondPoint) && !IsAmpersandReference(item);
    uint32_t tagWord = (CellTagWord(item) & 0xFFFFu) | (uint32_t(node->value) << 16);
    if (InItemOrder(node, item)) return TakeOverCopy(node, item, tagWord, takeText);
    Cell* replacement = AllocTaggedCell(tagWord);
    if (!replacement) return nullptr;
    Cell* last = replacement;
    for (Cell* sub = item->link; sub; sub = sub->link)
        if (!(last = AppendCopy(last, sub))) {
            DeleteRecord(replacement);
            return nullptr;
        }
    bool textTaken = false;
    Cell* resumeAfter[256] = {};   // by tag: the last cell overwritten
    for (Cell* sub = node->link; sub; sub = sub->link) {
        if (sub->tag == 0) {
            if (!takeText || textTaken) continue;
            // The copy's text replaces the whole old text, so that a shorter
            // text leaves no cells of the longer one behind.
            textTaken = true;
            DropChainText(replacement);
            Cell* end = LastSubCell(replacement);
            for (Cell* t = sub; t && t->tag == 0; t = t->link)
                if (!(end = AppendCopy(end, t))) break;
            continue;
        }
        // The first cell of the tag not yet overwritten: every one before it
        // has been, so the search goes on from the last one taken (a fill's
        // outline of many vertices is merged in one pass, not one per vertex).
        Cell* target = nullptr;
        Cell*& resume = resumeAfter[sub->tag];
        for (Cell* r = resume ? resume->link : replacement->link; r; r = r->link)
            if (r->tag == sub->tag) {
                target = r;
                break;
            }
        if (target) {
            Cell* link = target->link;
            *target = *sub;
            target->link = link;
            target->tag |= kMergedMark;
            resume = target;
        } else {
            // A new attribute goes in front of the text, which ends a chain.
            Cell* lastAttribute = replacement;
            for (Cell* r = replacement->link; r; r = r->link)
                if (r->tag != 0) lastAttribute = r;
            Cell* copy = AppendCopy(lastAttribute, sub);
            if (!copy) break;
            copy->tag |= kMergedMark;
        }
    }
    for (Cell* r = replacement->link; r; r = r->link)
        r->tag &= uint8_t(~kMergedMark);
    return replacement;
}

// Gives a PixelArray replacement images of its own: the old item keeps
// its buffers for the undo record. false when the memory cannot be had
// (the slots that were not yet copied are cleared).
bool OwnImages(Cell* replacement) {
    bool whole = true;
    for (Cell* sub = replacement->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kSlotCurrentImage:
        case kSlotAlternateImage:
        case kSlotSelectionMask:
        case kSlotFeatheredMask:
            if (!sub->b.ptr) break;
            if (whole) sub->b.ptr = DuplicatePixelBuffer(static_cast<PixelBuffer*>(sub->b.ptr));
            else sub->b.ptr = nullptr;
            whole = whole && sub->b.ptr;
            break;
        default: break;
        }
    }
    return whole;
}

// The node's back-link (the first sub-cell with tag and sub-type 0, when its
// word A is 0) and, in `before`, the cell it follows; null for a node that
// stands for no document item.
Cell* FindBackLink(Cell* node, Cell** before) {
    if (!node || IsNewComponentNode(node)) return nullptr;
    for (Cell* prev = node; prev->link; prev = prev->link) {
        Cell* sub = prev->link;
        if (sub->tag != 0 || sub->subType != 0) continue;
        if (sub->a.u != 0) return nullptr;
        *before = prev;
        return sub;
    }
    return nullptr;
}

}  // namespace

Cell* GrabbedDocumentItem(Cell* node) {
    Cell* before;
    Cell* link = FindBackLink(node, &before);
    return link ? link->b.cell : nullptr;
}

bool IsNewComponentNode(const Cell* node) {
    const Cell* head = node->link;
    return ItemKind(node) == kItemComponent && head && head->tag == 0 && head->subType == 0 && head->a.cell;
}

int GrabNodeCount(EditingWindow* window, int limit) {
    int n = 0;
    for (Cell* m = NextMember(&window->GrabList); m != &window->GrabList && n < limit; m = NextMember(m)) n++;
    return n;
}

int AddGrabbedItem(EditingWindow* window, Cell* item, int mode) {
    Cell* list = &window->GrabList;
    for (Cell* node = NextMember(list); node != list; node = NextMember(node)) {
        if (ItemKind(node) != ItemKind(item)) continue;
        for (Cell* sub = node->link; sub; sub = sub->link)
            if (IsBackLink(sub) && sub->b.cell == item) {
                node->tag |= uint8_t((mode & 0x0F) << 4);
                return 1;
            }
    }
    return AppendGrabbedItem(window, item, mode);
}

int AppendGrabbedItem(EditingWindow* window, Cell* item, int mode) {
    Cell* node = AppendNode(window, item, mode);
    if (!node) return 0;
    Cell* last = node;
    if (ItemKind(item) != kItemComponent && ItemKind(item) != kItemListHead) {
        for (Cell* sub = item->link; sub; sub = sub->link) {
            if (sub->tag == 0 && sub->subType == 0) continue;
            if (!(last = AppendCopy(last, sub))) {
                DeleteRecord(node);
                return 0;
            }
        }
    }
    return AppendBackLinkAndMark(window, node, last, item, mode, (mode & 0x0C) == 0x0C);
}

int AddGrabbedText(EditingWindow* window, Cell* item, Cell* componentList, int mode) {
    if (ItemKind(item) != kItemText || !componentList) return AddGrabbedItem(window, item, mode);
    Cell* node = AppendNode(window, item, mode);
    if (!node) return 0;
    Cell* last = node;
    bool failed = false;
    for (Cell* sub = item->link; sub && !failed; sub = sub->link) {
        if (sub->tag != 0) {
            failed = !(last = AppendCopy(last, sub));
            continue;
        }
        const char* c = CellChars(sub);
        if (c[0] != '&' || c[1] == 0 || c[2] != 0) continue;
        Cell* source = nullptr;
        if (c[1] >= '0' && c[1] <= '9') {
            for (Cell* m = NextMember(componentList); m != componentList && m->tag == kTagHeaderRecord; m = NextMember(m))
                if (m->subType == uint8_t(c[1] - '0')) {
                    source = m;
                    break;
                }
        } else if (uint8_t(c[1]) >= 64) {
            Cell* m = NextMember(componentList);
            for (int n = 0; n < 15 && m != componentList; n++, m = NextMember(m))
                if (ItemKind(m) == kItemPad) {
                    Cell* signal = FindSubCell(m, kPadSignal);
                    source = signal ? signal->b.cell : nullptr;
                    break;
                }
        } else {
            continue;
        }
        // The source's text cells and whatever follows them in its chain.
        if (source) {
            Cell* t = source->link;
            while (t && t->tag != 0) t = t->link;
            for (; t && !failed; t = t->link) failed = !(last = AppendCopy(last, t));
        }
        break;
    }
    if (failed) {
        DeleteRecord(node);
        return 0;
    }
    return AppendBackLinkAndMark(window, node, last, item, mode, false);
}

namespace {

// Whether the record is still one of the document's layers (a layer table
// rebuilt in the meantime has freed the records it had).
bool IsLayerOf(Cell* head, const Cell* record) {
    for (Cell* layer : LayerRecords(head))
        if (layer == record) return true;
    return false;
}

bool TopLevelItemOnLayer(Cell* head, uint16_t layer) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) >= kItemLine && ItemKind(m) <= kItemPixelArray && ItemLayer(m) == layer) return true;
    return false;
}

// What was carried is put down: the layers made for it (noted on the grab
// list head's link by the Place command) join its undo step.
void JournalCarriedLayers(EditingWindow* window, Cell* head, int* step) {
    for (Cell* c = window->GrabList.link; c; c = c->link)
        if (head && IsLayerOf(head, c->b.cell) && JournalAdded(head, c->b.cell, UndoJoinAt(*step))) ++*step;
    FreeChain(&window->GrabList);
}

// What was carried is dropped: the layers made for it go too, unless an
// item has come to lie on one of them.
void RemoveCarriedLayers(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    for (Cell* c = window->GrabList.link; c; c = c->link) {
        Cell* layer = c->b.cell;
        if (head && IsLayerOf(head, layer) && !TopLevelItemOnLayer(head, ItemLayer(layer))) DeleteRecord(layer);
    }
    FreeChain(&window->GrabList);
}

}  // namespace

int CommitGrab(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head) return DropGrab(window);
    Cell* list = &window->GrabList;
    Extents extents = EmptyExtents();
    int count = GrabNodeCount(window, 8);   // only 0, 1 and 7 matter below
    if (count == 0) return DropGrab(window);

    Cell* first = NextMember(list);
    uint8_t firstKind = ItemKind(first);
    if (count == 1 && (firstKind == kItemLine || firstKind == kItemArc || firstKind == kItemSpiral) &&
        !(first->tag & kGrabWhole))
        first->tag |= kGrabWhole;   // a lone item turned or mirrored without point marks
    if (first->tag == 0x61) return DropGrab(window);   // a line preview that never got its second point
    if (count == 7 && (first->tag == 0x1F || first->tag == 0x2F)) {
        // A dimension edited by one end: all six of its parts are written back.
        Cell* nodes[7];
        Cell* m = first;
        for (Cell*& n : nodes) {
            n = m;
            m = NextMember(m);
        }
        bool shape = (CellTagWord(nodes[1]) & 0xFFFF) == kTagHeaderRecord && ItemKind(nodes[2]) == kItemText;
        for (int i = 3; i < 7; i++) shape = shape && nodes[i]->tag == kItemLine;
        if (shape) {
            nodes[1]->tag |= kGrabWhole;
            nodes[2]->tag |= kGrabFirstPoint;
            for (int i = 3; i < 7; i++) nodes[i]->tag |= kGrabWhole;
        }
    }

    int step = 0;
    bool blockReplaced = false;
    while (NextMember(list) != list) {
        Cell* node = NextMember(list);
        if (IsNewComponentNode(node)) {
            node->tag &= kItemKindMask;
            ListMoveBefore(node, head);
            InsertComponentSorted(head, node);
            JournalAdded(head, node, UndoJoinAt(step++));
            SettleNewComponent(node, &extents, 0);
            ComponentExtents(node, nullptr, DataFileKind(head) >= 4 ? 2 : 0);
            GrowExtents(&extents, node);
            continue;
        }
        if (ItemKind(node) == kItemLine) UpdateVertexBounds(node, nullptr);
        Cell* beforeLink = nullptr;
        Cell* backLink = FindBackLink(node, &beforeLink);
        Cell* item = backLink ? backLink->b.cell : nullptr;
        if (!item) {
            if ((node->tag & kGrabPreviewOnly) && !(node->tag & kGrabCarried)) {
                DeleteRecord(node);
                continue;
            }
            node->tag &= kItemKindMask;
            ListMoveBefore(node, head);
            JournalAdded(head, node, UndoJoinAt(step++));
            GrowExtents(&extents, node);
            continue;
        }
        item->tag &= kItemKindMask;
        beforeLink->link = backLink->link;
        FreeCell(backLink);
        uint8_t kind = ItemKind(node);
        if (kind == kItemLine && !FirstFillVertex(node) && 0.01 * LineWidth(node) > LineLength(node)) {
            // A line end dropped onto the other end: the line goes, in the
            // same undo step as the rest.
            GrowExtents(&extents, item);
            JournalDeleted(head, item, UndoJoinAt(step++));
            DeleteRecord(node);
            continue;
        }
        if (kind == kItemComponent || kind == kItemListHead) {
            DeleteRecord(node);
            continue;
        }
        if (kind == kItemLine)
            for (Cell* sub = node->link; sub; sub = sub->link)
                if (sub->tag != 0 && (sub->tag & kGrabWhole)) {
                    sub->tag &= uint8_t(~kGrabWhole);
                    node->tag |= kGrabWhole;
                }
        if (node->tag & kGrabWhole) {
            Cell* replacement = BuildReplacement(node, item);
            if (!replacement) {
                // No room for the new item: the document item stays as it was.
                GrowExtents(&extents, item);
                DeleteRecord(node);
                continue;
            }
            if (CellKey(item) == kHeaderKeyBlockRegion && item->tag == kTagHeaderRecord) blockReplaced = true;
            if (ItemKind(replacement) == kItemPixelArray && !OwnImages(replacement)) {
                ReleaseCellTree(replacement);
                GrowExtents(&extents, item);
                DeleteRecord(node);
                continue;
            }
            if (ItemKind(replacement) == kItemPixelArray) {
                Cell* rotation = FindSubCell(replacement, kPixTransform);
                // The replacement owns its images, so the turned image takes
                // the place of its copy, which goes.
                if (rotation && rotation->a.d != 0.0) ApplyPixelArrayRotation(replacement, kTurnAnchorWithImage);
            }
            GrowExtents(&extents, item);
            if (JournalReplaced(head, item, replacement, UndoJoinAt(step))) {
                step++;
                GrowExtents(&extents, replacement);
            } else {
                ReleaseCellTree(replacement);   // the item stays as it was
            }
        } else {
            GrowExtents(&extents, item);
        }
        DeleteRecord(node);
    }
    JournalCarriedLayers(window, head, &step);
    if (blockReplaced) LoadBlockRegion(window);
    InvalidateWorldRect(window, extents);
    window->RubberBandOrigin = {0.0, 0.0};
    return 1;
}

int DropGrab(EditingWindow* window) {
    Cell* list = &window->GrabList;
    RemoveCarriedLayers(window);
    if (NextMember(list) == list) return 0;
    Extents extents = EmptyExtents();
    while (NextMember(list) != list) {
        Cell* node = PrevMember(list);
        if (IsNewComponentNode(node)) {
            ReleaseCellTree(node);
            continue;
        }
        Cell* item = GrabbedDocumentItem(node);
        if (item && window->ActiveDataFile) {
            item->tag &= kItemKindMask;
            GrowExtents(&extents, item);
        }
        DeleteRecord(node);
    }
    InvalidateWorldRect(window, extents);
    window->RubberBandOrigin = {0.0, 0.0};
    return 1;
}
