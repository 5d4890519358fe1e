// The native stand-in for the tab control and the drag image: see
// filetabs_fake.h.
#include <cstring>

#include "shell/filetabs.h"
#include "shell/posix/filetabs_fake.h"

namespace {
// Every tab function works on this one record. Resetting it assigns a fresh value, which forgets
// all bars and frames, so a handle made before a reset is treated like an unknown one.
TabBarFake fake;
// A reset leaves this counter alone, so a bar made after a reset cannot share a handle with one
// made before it.
uintptr_t nextHandle = 0x7A00;

// The pointer leads into the map. Adding other bars leaves it valid, since a std::map does not
// move its entries, but a reset ends it, so callers look the bar up anew in each call.
FakeTabBar* BarOf(WindowHandle bar) {
    auto found = fake.bars.find(bar);
    return found == fake.bars.end() ? nullptr : &found->second;
}
}  // namespace

TabBarFake& TheTabBarFake() { return fake; }
void ResetTabBarFake() { fake = TabBarFake(); }

WindowHandle NewFakeTabBar() {
    WindowHandle bar = reinterpret_cast<WindowHandle>(nextHandle++);
    fake.bars[bar] = FakeTabBar();
    return bar;
}

std::vector<std::string> FakeTabTexts(WindowHandle bar) {
    FakeTabBar* b = BarOf(bar);
    return b ? b->texts : std::vector<std::string>();
}

int TabBarCount(WindowHandle bar) {
    FakeTabBar* b = BarOf(bar);
    return b ? int(b->texts.size()) : 0;
}

int TabBarInsert(WindowHandle bar, int index, const char* text) {
    FakeTabBar* b = BarOf(bar);
    if (!b || index < 0) return -1;
    // An index past the end appends: index 9 on a bar of two tabs becomes 2, and 2 is what the
    // caller gets back.
    if (index > int(b->texts.size())) index = int(b->texts.size());
    b->texts.insert(b->texts.begin() + index, text);
    // The selection stays with its tab and not with its position: with tab 1 selected, an
    // insertion at 1 moves the selection to 2. An empty selection of -1 is below any accepted
    // index, so it stays.
    if (b->selected >= index) b->selected++;
    return index;
}

int TabBarDelete(WindowHandle bar, int index) {
    FakeTabBar* b = BarOf(bar);
    if (!b || index < 0 || index >= int(b->texts.size())) return 0;
    b->texts.erase(b->texts.begin() + index);
    // Deleting the selected tab leaves nothing selected; no neighbour takes over. Deleting tab 0
    // while tab 2 is selected makes the selection 1.
    if (b->selected == index) b->selected = -1;
    else if (b->selected > index) b->selected--;
    return 1;
}

void TabBarDeleteAll(WindowHandle bar) {
    if (FakeTabBar* b = BarOf(bar)) {
        b->texts.clear();
        b->selected = -1;
    }
}

int TabBarSelection(WindowHandle bar) {
    FakeTabBar* b = BarOf(bar);
    return b ? b->selected : -1;
}

void TabBarSelect(WindowHandle bar, int index) {
    FakeTabBar* b = BarOf(bar);
    if (b && index >= 0 && index < int(b->texts.size())) b->selected = index;
}

void TabBarPostSelect(WindowHandle bar, int index) {
    // The count goes up even when the index is out of range and the selection stays as it was. The
    // selection itself changes at once here, with no message in between.
    if (FakeTabBar* b = BarOf(bar)) b->selectionsPosted++;
    TabBarSelect(bar, index);
}

void TabBarClearSelection(WindowHandle bar) {
    if (FakeTabBar* b = BarOf(bar)) b->selected = -1;
}

int TabBarText(WindowHandle bar, int index, char* buffer, size_t size) {
    FakeTabBar* b = BarOf(bar);
    if (!b || index < 0 || index >= int(b->texts.size()) || size == 0) return 0;
    std::strncpy(buffer, b->texts[index].c_str(), size - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
    // "notes" with size 4 gives "not".
    buffer[size - 1] = 0;
    return 1;
}

int TabBarHitTest(WindowHandle bar, int x, int y) {
    FakeTabBar* b = BarOf(bar);
    // Negative x has to be refused before the division, because -50 / 100 rounds to 0 and would
    // hit the first tab.
    if (!b || x < 0 || y < 0 || y >= kFakeTabHeight) return -1;
    int index = x / kFakeTabWidth;
    return index < int(b->texts.size()) ? index : -1;
}

// The right and bottom edges are the last pixels inside the tab: tab 1 gives 100, 0, 199, 19,
// which agrees with the hit test, where x = 199 is still tab 1 and x = 200 is tab 2.
int TabBarItemRect(WindowHandle bar, int index, ScreenRect* rect) {
    FakeTabBar* b = BarOf(bar);
    if (!b || index < 0 || index >= int(b->texts.size())) return 0;
    *rect = {index * kFakeTabWidth, 0, (index + 1) * kFakeTabWidth - 1, kFakeTabHeight - 1};
    return 1;
}

void ShowTabDragImage(WindowHandle, const char* text, const ScreenRect& rect) {
    fake.imagesShown++;
    fake.imageText = text;
    fake.imageRect = rect;
}
void MoveTabDragImage(WindowHandle, const ScreenRect& rect) { fake.imageRect = rect; }
void HideTabDragImage() { fake.imagesHidden++; }

int FrameScreenRect(WindowHandle frame, ScreenRect* rect) {
    auto found = fake.frames.find(frame);
    if (found == fake.frames.end()) return 0;
    *rect = found->second;
    return 1;
}
