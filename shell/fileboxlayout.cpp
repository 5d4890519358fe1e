// The File Open and File Recall dialogs' layout (fileboxlayout.h).
#include "shell/fileboxlayout.h"

#include <algorithm>

#include "resources/dialogbuttons.rh"
#include "resources/filedialogs.rh"

namespace {

constexpr int kValueOffset = 10;   // a label's value field: label id + 10
constexpr int kLeastPanelChars = 24;   // average characters the right column keeps at least

ScreenRect* Find(std::vector<BoxControl>& controls, int id) {
    for (BoxControl& c : controls)
        if (c.id == id) return &c.r;
    return nullptr;
}

int W(const ScreenRect& r) { return r.right - r.left; }
int H(const ScreenRect& r) { return r.bottom - r.top; }

void MoveTo(ScreenRect* r, int left, int top) {
    int w = W(*r), h = H(*r);
    *r = {left, top, left + w, top + h};
}

void SetRight(ScreenRect* r, int right) { r->right = std::max(right, r->left); }

}  // namespace

void LayoutFileBox(std::vector<BoxControl>& controls, int width, int height, int cx, int cy, int sizingEdge,
                   int recall) {
    ScreenRect* panel = Find(controls, FILEBOX_PREVIEW_PANEL);
    ScreenRect* escape = Find(controls, DLG_ESCAPE);
    if (!panel || !escape) return;
    // The panel: it widens, or keeps its width and moves when the left edge
    // was dragged (the list then widens).
    if (sizingEdge >= 0) {
        SetRight(panel, width - cx);
    } else {
        int w = W(*panel);
        panel->right = width - cx;
        panel->left = std::max(panel->right - w, 0);
    }
    // A dialog made narrower than the panel's place leaves the column its
    // least width by moving the panel left over the list's share, so that
    // the column never lands on the list.
    const ScreenRect* saveButton = Find(controls, recall ? FILEBOX_RECALL_SAVE : FILEBOX_OPEN_SAVE);
    const ScreenRect* preview = Find(controls, FILEBOX_PREVIEW_LABEL);
    const ScreenRect* zoom = Find(controls, FILEBOX_ZOOM_LABEL);
    const int least = std::max({kLeastPanelChars * cx, (saveButton ? W(*saveButton) : 0) + W(*escape) + cx,
                                (preview ? W(*preview) : 0) + (zoom ? W(*zoom) : 0) + cx});
    if (W(*panel) < least) panel->left = std::max(panel->right - least, 0);
    const int PL = panel->left, PR = panel->right;

    if (ScreenRect* browse = Find(controls, FILEBOX_BROWSE)) {
        MoveTo(browse, PL - cx - W(*browse), browse->top);
        if (ScreenRect* combo = Find(controls, FILEBOX_FOLDER)) SetRight(combo, browse->left - cx);
    }
    MoveTo(escape, PR - W(*escape), height - cy / 2 - H(*escape));
    const int row = escape->top;
    if (ScreenRect* save = Find(controls, recall ? FILEBOX_RECALL_SAVE : FILEBOX_OPEN_SAVE)) MoveTo(save, PL, row);
    // Confirm ends where the list ends, on the button row; the project box
    // left of it stops a character short of it. Kept at its template place
    // while the list widened, Confirm would lie under the box, which paints
    // over its label and takes its first click.
    ScreenRect* confirm = Find(controls, recall ? FILEBOX_RECALL_CONFIRM : FILEBOX_OPEN_CONFIRM);
    if (confirm) MoveTo(confirm, std::max(PL - cx - W(*confirm), 0), row);
    if (ScreenRect* list = Find(controls, FILEBOX_LIST)) {
        SetRight(list, PL - cx);
        list->bottom = std::max(row - cy / 2, list->top);
    }
    if (ScreenRect* project = Find(controls, FILEBOX_PROJECT)) {
        MoveTo(project, project->left, row + cy / 4);
        SetRight(project, (confirm ? confirm->left : PL) - cx);
    }

    // The column above the buttons, stacked upwards: each control's bottom
    // is its gap above the top of the one below.
    struct Step {
        int id;
        int gap;       // in quarters of cy
        bool wide;     // spans the panel's width
    };
    static const Step kOpenSteps[] = {
        {FILEBOX_FILTER, 2, true}, {FILEBOX_SEARCH_COMBO, 2, true}, {FILEBOX_SEARCH_TEXT, 2, true}, {FILEBOX_SEARCH_LABEL, 1, true},
        {FILEBOX_TYPE_LABEL, 2, false},  {FILEBOX_DATE_LABEL, 1, false},  {FILEBOX_SIZE_LABEL, 1, false},  {FILEBOX_NAME_LABEL, 1, false},
        {FILEBOX_PREVIEW_LABEL, 3, false},
    };
    static const Step kRecallSteps[] = {
        {FILEBOX_FILTER, 2, true}, {FILEBOX_TYPE_LABEL, 2, false}, {FILEBOX_DATE_LABEL, 1, false},
        {FILEBOX_SIZE_LABEL, 1, false},  {FILEBOX_NAME_LABEL, 1, false}, {FILEBOX_PREVIEW_LABEL, 3, false},
    };
    const Step* steps = recall ? kRecallSteps : kOpenSteps;
    const int count = recall ? int(std::size(kRecallSteps)) : int(std::size(kOpenSteps));
    int above = row;
    for (int i = 0; i < count; i++) {
        ScreenRect* r = Find(controls, steps[i].id);
        if (!r) continue;
        const ScreenRect was = *r;
        MoveTo(r, PL, above - steps[i].gap * cy / 4 - H(*r));
        if (steps[i].wide) SetRight(r, PR);
        above = r->top;
        // The value field on the label's line keeps its distance from the
        // label and reaches to the panel's right.
        int valueId = steps[i].id == FILEBOX_PREVIEW_LABEL ? FILEBOX_ZOOM_LABEL : steps[i].id + kValueOffset;
        if (steps[i].wide) continue;
        if (ScreenRect* value = Find(controls, valueId)) {
            int offset = std::max(value->left - was.left, W(*r));
            if (valueId == FILEBOX_ZOOM_LABEL) MoveTo(value, PR - W(*value), r->top);
            else {
                MoveTo(value, PL + offset, r->top);
                SetRight(value, PR);
            }
        }
    }
    if (ScreenRect* preview = Find(controls, FILEBOX_PREVIEW_LABEL)) panel->bottom = std::max(preview->top - cx / 2, panel->top);
}

FileBoxGeometry DefaultFileBoxGeometry(ScreenRect view, int leastWidth, int leastHeight) {
    const int w = view.right - view.left, h = view.bottom - view.top;
    FileBoxGeometry g;
    g.width = std::max(w - w / 4, leastWidth);
    g.height = std::max(h - h / 4, leastHeight);
    // A box larger than the view starts at its corner: centred, it would
    // stick out left of a window at the screen's edge.
    g.left = view.left + std::max((w - g.width) / 2, 0);
    g.top = view.top + std::max((h - g.height) / 2, 0);
    g.panelX = g.width / 2;
    return g;
}
