// Two windows exchanging their documents and views (dialogs/shellcalls.h):
// the GIS data window's map and picture trade places on a caption double
// click.
#include "dialogs/shellcalls.h"

#include <utility>

#include "core/cell.h"
#include "dialogs/gisdata.h"
#include "shell/documents.h"

namespace {

void SwapView(EditingWindow* w, GisSwapView* kept) {
    GisSwapView now = {w->Zoom, w->ViewOrigin};
    w->Zoom = kept->zoom;
    w->ViewOrigin = kept->origin;
    *kept = now;
}

}  // namespace

int SwapDocumentViews(EditingWindow* a, EditingWindow* b, GisSwapView* aKept, GisSwapView* bKept) {
    if (!a || !b || !aKept || !bKept || a == b) return 0;
    Cell* aHead = a->ActiveDataFile;
    Cell* bHead = b->ActiveDataFile;
    if (!aHead || !bHead || !aHead->link || !bHead->link) return 0;
    SwapView(a, aKept);
    SwapView(b, bKept);
    SaveViewState(a);
    SaveViewState(b);
    Cell* aNode = aHead->link;
    Cell* bNode = bHead->link;
    Cell* aPlace = ListUnlink(aNode);
    Cell* bPlace = ListUnlink(bNode);
    ListInsertBefore(aNode, bPlace);
    ListInsertBefore(bNode, aPlace);
    ShowDataFile(a, bHead);
    ShowDataFile(b, aHead);
    std::swap(*aKept, *bKept);
    return 1;
}
