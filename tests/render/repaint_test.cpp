// The repaint of a graphic window and the drawing of single items: pass
// orders as a table, golden pictures of a document holding every item kind
// (with layers hidden, highlights and the grid), documents built in code for
// the grid dots, highlighted tracks, missing layers, erasing, interruption,
// the cross-hair's XOR lines and ortho constraint, and the invalidation of
// other views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/drawtexts.h"
#include "render/itemdraw.h"
#include "render/pictures.h"
#include "render/posix/repaintpoll_fake.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"
#include "render/repaint.h"
#include "render/strokefont.h"
#include "tests/core/test_items.h"
#include "tests/render/image_compare.h"
#include "tests/render/renderdoc.h"
#include "bench/largeboard.h"

namespace {

constexpr uint8_t kInchSub = 3;   // three decimals, inches

// ---- Pass orders

struct PassCase {
    const char* name;
    std::vector<LayerEntry> layers;
    uint16_t current;
    uint32_t modes;
    bool currentOnly;
    std::vector<int32_t> expected;
};

TEST(LayerPassOrder, Table) {
    const int32_t TH = kThroughHolePass;
    const std::vector<LayerEntry> four = {{0, 0, false}, {1, 2, false}, {2, 0, false}, {3, 0, false}};
    const std::vector<LayerEntry> silkCurrent = {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}};
    const std::vector<LayerEntry> hidden = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 0, false}};
    const PassCase cases[] = {
        {"copper current, ascending", four, 1, kDrawModeAscendingLayers, false, {2, 3, 1, 0, TH}},
        {"copper current, descending", four, 1, 0, false, {3, 2, 1, 0, TH}},
        {"silk current, ascending", silkCurrent, 1, kDrawModeAscendingLayers, false, {0, 2, 3, 1, TH}},
        {"silk current, descending", silkCurrent, 1, 0, false, {3, 2, 0, 1, TH}},
        {"hidden layer left out", hidden, 3, kDrawModeAscendingLayers, false, {0, 1, 3, TH}},
        {"current only, copper", four, 1, 0, true, {1, 0, TH}},
        {"current only, silk", silkCurrent, 2, 0, true, {2, TH}},
        {"unknown current: first record as silk", four, 9, kDrawModeAscendingLayers, false, {1, 2, 3, 0, TH}},
        {"no layers", {}, 0, 0, false, {}},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(LayerPassOrder(c.layers, c.current, c.modes, c.currentOnly), c.expected) << c.name;
}

// ---- Documents

// A board built in code: layer 0 "Pads", 1 "Top" copper red, 2 "Silk" white,
// background black, no grid dots unless a test sets them.
struct Board {
    Board() {
        window = NewDocumentWindow(2);
        head = window->ActiveDataFile;
        GetLayerByName(head, kLayerSilk, 0x808080, 0, "Pads");
        top = GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
        silk = GetLayerByName(head, kLayerSilk, 0xFFFFFF, 0, "Silk");
        SetCurrentLayer(window, 2);
        SetDisplay(0x21, 0x30303);
        SetDisplay(0x24, 0x000000);
        SetDisplay(0x25, 0x00FF00);
        SetDisplay(0x26, 0x0000FF);
        Cell* spacing = GetHeaderSubCell(head, kHeaderKeyDisplay, 0x22);
        spacing->a.d = 0;
    }
    ~Board() { FreeDocumentWindow(window); }
    void SetDisplay(uint8_t tag, uint32_t value) { GetHeaderSubCell(head, kHeaderKeyDisplay, tag)->a.u = value; }
    void SetDotSpacing(double d) { GetHeaderSubCell(head, kHeaderKeyDisplay, 0x22)->a.d = d; }
    Cell* Line(uint16_t layer, double width, double x1, double y1, double x2, double y2) {
        return NewLineItem(head, layer, 0, kInchSub, width, x1, y1, x2, y2, nullptr);
    }
    RenderedImage Render(RenderView view) {
        RenderedImage image;
        EXPECT_EQ(RenderDocument(window, view, &image), 1);
        return image;
    }
    EditingWindow* window;
    Cell* head;
    Cell* top;
    Cell* silk;
};

RenderView View(int w, int h, double zoom) {
    RenderView v;
    v.width = w;
    v.height = h;
    v.zoom = zoom;
    return v;
}

int Count(const RenderedImage& image, uint32_t colour) {
    int n = 0;
    for (uint32_t p : image.pixels) n += p == colour;
    return n;
}

::testing::AssertionResult Golden(const std::string& name, const RenderedImage& image) {
    return MatchesGolden(name, image.pixels.data(), image.width, image.height, image.width);
}

// ---- Goldens of the document with every item kind

class EveryKind : public ::testing::Test {
protected:
    void SetUp() override {
        window = LoadNativeDocument(NativeDataPath("every_kind.txt"));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { FreeDocumentWindow(window); }
    void SetLayerHidden(uint16_t number, bool hidden) {
        Cell* screen = FindSubCell(FindLayer(window->ActiveDataFile, number), kLayerCodeScreen);
        ASSERT_NE(screen, nullptr);
        screen->a.u = hidden ? (screen->a.u | 0x1000000) : (screen->a.u & 0xFFFFFF);
    }
    EditingWindow* window = nullptr;
};

TEST_F(EveryKind, FittedWithGrid) {
    RenderedImage image;
    ASSERT_EQ(RenderDocument(window, View(480, 360, 0), &image), 1);
    EXPECT_GT(window->Zoom, 0);   // fitted and kept
    EXPECT_TRUE(Golden("repaint_every_kind", image));
}

// A view whose size changes while it still shows the fit it was last drawn
// with (a window manager maximising and restoring a new frame) is fitted
// again to its new size; a view the user zoomed or scrolled keeps its zoom
// and origin, and so does one whose size stays.
TEST_F(EveryKind, AResizedViewIsFittedAgainOnlyWhileItShowsItsFit) {
    RenderedImage image;
    ASSERT_EQ(RenderDocument(window, View(640, 400, 0), &image), 1);
    const double smallZoom = window->Zoom;
    const WorldPoint smallOrigin = window->ViewOrigin;
    struct Case {
        const char* name;
        std::function<void()> between;   // after the fit at 800 x 600
        int width, height;               // the new size
        bool refitted;
    } cases[] = {
        {"nothing", [] {}, 640, 400, true},
        {"a zoom in at the pointer", [&] { ZoomInAtCursor(window, 1); }, 640, 400, false},
        {"a scroll by one pixel", [&] { ScrollView(window, 1, 0); }, 640, 400, false},
        {"the same size", [] {}, 800, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RenderDocument(window, View(800, 600, 0), &image), 1);
        ASSERT_NE(window->Zoom, smallZoom);
        c.between();
        const double zoom = window->Zoom;
        const WorldPoint origin = window->ViewOrigin;
        EXPECT_EQ(RefitResizedView(window, c.width, c.height), c.refitted ? 1 : 0);
        if (!c.refitted) {
            EXPECT_EQ(window->Zoom, zoom);
            EXPECT_EQ(window->ViewOrigin.x, origin.x);
            EXPECT_EQ(window->ViewOrigin.y, origin.y);
            continue;
        }
        RenderView resized = View(c.width, c.height, window->Zoom);
        ASSERT_EQ(RenderDocument(window, resized, &image), 1);
        EXPECT_EQ(window->Zoom, smallZoom) << "not the fit of the new size";
        EXPECT_EQ(window->ViewOrigin.x, smallOrigin.x);
        EXPECT_EQ(window->ViewOrigin.y, smallOrigin.y);
    }
}

TEST_F(EveryKind, ZoomedWithNamesAndMarks) {
    // Names on tracks, end marks, outlines of pads, texts in full mode.
    GetHeaderSubCell(window->ActiveDataFile, kHeaderKeyDisplay, 0x21)->a.u = 0x400B0F0F | kDrawModeInsertionMarks;
    RenderView v = View(400, 300, 160);
    v.originX = 0.3;
    v.originY = 0.3;
    RenderedImage image;
    ASSERT_EQ(RenderDocument(window, v, &image), 1);
    EXPECT_TRUE(Golden("repaint_every_kind_zoomed", image));
}

TEST_F(EveryKind, HiddenLayersAndHighlights) {
    RenderedImage shown;
    ASSERT_EQ(RenderDocument(window, View(480, 360, 0), &shown), 1);
    const double zoom = window->Zoom;
    const WorldPoint origin = window->ViewOrigin;
    SetLayerHidden(1, true);   // "Top"
    RenderView v = View(480, 360, zoom);
    v.originX = origin.x;
    v.originY = origin.y;
    RenderedImage hidden;
    ASSERT_EQ(RenderDocument(window, v, &hidden), 1);
    EXPECT_NE(shown.pixels, hidden.pixels);
    EXPECT_TRUE(Golden("repaint_every_kind_top_hidden", hidden));
    // Every item highlighted: drawn on top in the highlight colour, layers
    // hidden or not.
    SetLayerHidden(1, false);
    Cell* head = window->ActiveDataFile;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && ItemKind(m) != kItemComponent && ItemKind(m) != kItemPixelArray)
            m->tag |= 0x10;
    RenderedImage marked;
    ASSERT_EQ(RenderDocument(window, v, &marked), 1);
    EXPECT_TRUE(Golden("repaint_every_kind_highlighted", marked));
}

// ---- Bands on threads: the same pixels on one, two and eight threads

// Renders with each thread count in turn, each time on a document made
// afresh (a repaint stores what it measures of texts, which the next one
// draws by); every image must equal the one thread's, and the golden when
// one is named.
template <typename RenderFn>
void ExpectSameOnThreadCounts(const char* name, const char* golden, RenderFn render) {
    const int32_t saved = RepaintThreadCount;
    RenderedImage one;
    for (int threads : {1, 2, 8}) {
        RepaintThreadCount = threads;
        RenderedImage image = render();
        if (threads == 1) {
            one = image;
            if (golden) EXPECT_TRUE(Golden(golden, image)) << name;
            continue;
        }
        ASSERT_EQ(image.pixels.size(), one.pixels.size()) << name;
        size_t differ = 0;
        while (differ < one.pixels.size() && image.pixels[differ] == one.pixels[differ]) differ++;
        EXPECT_EQ(differ, one.pixels.size()) << name << ", " << threads << " threads: first difference at x "
                                             << differ % size_t(one.width) << ", y " << differ / size_t(one.width);
    }
    RepaintThreadCount = saved;
}

// The golden documents, each loaded afresh and changed as its golden test
// changes it.
TEST(RepaintBands, GoldenDocumentsOnAnyThreadCount) {
    enum Change { kNone, kTopHidden, kHighlighted, kNamesAndMarks };
    struct Case {
        const char* golden;
        Change change;
        RenderView view;
        bool fitFirst;   // drawn once fitted, then again at that zoom
    };
    RenderView zoomed = View(400, 300, 160);
    zoomed.originX = 0.3;
    zoomed.originY = 0.3;
    const Case cases[] = {
        {"repaint_every_kind", kNone, View(480, 360, 0), false},
        {"repaint_every_kind_top_hidden", kTopHidden, View(480, 360, 0), true},
        {"repaint_every_kind_highlighted", kHighlighted, View(480, 360, 0), true},
        {"repaint_every_kind_zoomed", kNamesAndMarks, zoomed, false},
    };
    for (const Case& c : cases) {
        ExpectSameOnThreadCounts(c.golden, c.golden, [&] {
            EditingWindow* window = LoadNativeDocument(NativeDataPath("every_kind.txt"));
            EXPECT_NE(window, nullptr);
            RenderedImage image;
            if (!window) return image;
            Cell* head = window->ActiveDataFile;
            RenderView v = c.view;
            if (c.fitFirst) {
                EXPECT_EQ(RenderDocument(window, v, &image), 1);
                v.zoom = window->Zoom;
                v.originX = window->ViewOrigin.x;
                v.originY = window->ViewOrigin.y;
            }
            if (c.change == kTopHidden) FindSubCell(FindLayer(head, 1), kLayerCodeScreen)->a.u |= 0x1000000;
            if (c.change == kHighlighted) {
                for (Cell* m = NextMember(head); m != head; m = NextMember(m))
                    if (m->tag != kTagHeaderRecord && ItemKind(m) != kItemComponent && ItemKind(m) != kItemPixelArray)
                        m->tag |= 0x10;
            }
            if (c.change == kNamesAndMarks)
                GetHeaderSubCell(head, kHeaderKeyDisplay, 0x21)->a.u = 0x400B0F0F | kDrawModeInsertionMarks;
            EXPECT_EQ(RenderDocument(window, v, &image), 1);
            FreeDocumentWindow(window);
            return image;
        });
    }
}

TEST(RepaintBands, BuiltDocumentsOnAnyThreadCount) {
    ExpectSameOnThreadCounts("two layers", "repaint_two_layers", [] {
        Board b;
        b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);
        b.Line(2, 0.1, 1.0, 0.1, 1.0, 0.9);
        b.Render(View(200, 100, 100));
        SetCurrentLayer(b.window, 1);
        return b.Render(View(200, 100, 100));
    });
    ExpectSameOnThreadCounts("highlighted tracks", "repaint_highlighted_tracks", [] {
        Board b;
        b.Line(1, 0.1, 0.2, 0.7, 1.8, 0.7)->tag |= 0x10;
        b.Line(1, 0.01, 0.2, 0.3, 1.8, 0.3)->tag |= 0x10;
        b.SetDisplay(0x21, 0x30303);
        return b.Render(View(200, 100, 100));
    });
}

// The benchmarks' board of 272,000 items at 1920 x 1080: its first repaint
// (which fits it and measures its texts), then fitted and at 8 times that
// zoom, one image of the three side by side.
TEST(RepaintBands, LargeBoardOnAnyThreadCount) {
    ExpectSameOnThreadCounts("large board", nullptr, [] {
        constexpr size_t kPixels = 1920 * 1080;
        largeboard::Board board;
        RenderedImage image;
        image.width = 1920, image.height = 3 * 1080;
        image.pixels.assign(BackBufferPixels, BackBufferPixels + kPixels);
        for (double times : {1.0, 8.0}) {
            board.window->Zoom = board.fittedZoom * times;
            board.window->ViewOrigin = {largeboard::kBoardWidth / 2 - 960 / board.window->Zoom,
                                        largeboard::kBoardHeight / 2 - 540 / board.window->Zoom};
            std::fill(BackBufferPixels, BackBufferPixels + kPixels, 0x123456u);
            board.Render();
            image.pixels.insert(image.pixels.end(), BackBufferPixels, BackBufferPixels + kPixels);
        }
        return image;
    });
}

// A list longer than the room its walk first stores the members in, a
// million: the helpers that make the entries while the walk goes on stop
// where that room moves, and the rest are made after the walk. One item in
// a thousand is a short line in the view, at a place of its own; the rest
// lie far outside it. The lines from the list's start, from beyond the
// first room and from its end must show, on every thread count, in the
// first repaint and in the one after it that draws from the kept choices.
TEST(RepaintBands, ListBeyondTheWalksFirstRoomOnAnyThreadCount) {
    constexpr int kItems = 1100000, kShownEvery = 1000, kColumns = 44;
    ExpectSameOnThreadCounts("over a million items", nullptr, [] {
        Board b;
        for (int i = 0; i < kItems; i++) {
            const int k = i / kShownEvery;
            const double x = 0.05 + (k % kColumns) * 0.14, y = 0.05 + (k / kColumns) * 0.18;
            if (i % kShownEvery == 0) b.Line(1, 0.02, x, y, x + 0.08, y);
            else b.Line(2, 0.01, 100 + x, 100 + y, 100.1 + x, 100 + y);
        }
        const RenderView v = View(640, 480, 100);
        RenderedImage image = b.Render(v);
        const RenderedImage again = b.Render(v);
        for (int k : {0, 1048, 1099}) {   // the first line, one past the first room, the last
            const int x = int((0.09 + (k % kColumns) * 0.14) * 100), y = 479 - int((0.05 + (k / kColumns) * 0.18) * 100);
            EXPECT_EQ(image.At(x, y), 0xFF0000u) << "line " << k;
            EXPECT_EQ(again.At(x, y), 0xFF0000u) << "line " << k << ", again";
        }
        image.height *= 2;
        image.pixels.insert(image.pixels.end(), again.pixels.begin(), again.pixels.end());
        return image;
    });
}

// Tracks that cross every band's rows are taken by every band, and
// through-hole pads are too (a pass looks for input at those outside its
// rows, once for each run of them), so that on eight threads the bands
// together take several times the list; each must still draw its part.
// The second repaint draws from the choices kept; the images stand one
// above the other.
TEST(RepaintBands, ItemsEveryBandTakesOnAnyThreadCount) {
    ExpectSameOnThreadCounts("items in every band", nullptr, [] {
        Board b;
        for (int i = 0; i < 6000; i++) {
            const double x = 2.05 + (i * 37 % 389) * 0.01;
            b.Line(uint16_t(1 + i % 2), 0.005 + (i % 5) * 0.004, x, 1.9 + (i % 7) * 0.01, x + (i % 3 - 1) * 0.2, 5.3);
        }
        for (int i = 0; i < 1600; i++) {
            const double x = (i % 40) * 0.2, y = (i / 40) * 0.2;
            EXPECT_NE(NewPadItem(b.head, 0, 1, kInchSub, 0.06, 0.06, 0.03, x, y, 0, 0, nullptr, nullptr), nullptr);
        }
        RenderView v = View(400, 320, 100);   // 8 bands of 40 rows over 3.2 of the 8 inches
        v.originX = 2, v.originY = 2;
        RenderedImage image = b.Render(v);
        const RenderedImage again = b.Render(v);
        image.height *= 2;
        image.pixels.insert(image.pixels.end(), again.pixels.begin(), again.pixels.end());
        return image;
    });
}

// A band keeps one of a run of entries outside its rows that its passes
// pass by alike (they only look for input there) and must still draw every
// item between such runs. Pads in the view alternate with runs of one to
// four items far outside it whose kind, layer and pad type change within
// the run, so that a band that counted such a run as one entry would
// write beyond its room, and one that left out an entry it must draw
// would miss a pad. The second repaint draws from the choices kept.
TEST(RepaintBands, RunsOutsideTheBandsOnAnyThreadCount) {
    ExpectSameOnThreadCounts("runs outside the bands", nullptr, [] {
        Board b;
        for (int i = 0; i < 640; i++) {
            const double x = 0.1 + (i % 20) * 0.2, y = 0.05 + (i / 20) * 0.1;
            EXPECT_NE(NewPadItem(b.head, 0, 1, kInchSub, 0.05, 0.05, 0.02, x, y, 0, 0, nullptr, nullptr), nullptr);
            for (int k = 0; k < 1 + i % 4; k++) {
                const double far = 50 + k;
                if ((i + k) % 3 == 0) NewArcItem(b.head, 2, 0, kInchSub, 0.01, far, far, kInchSub, 1, 0, 1, 0, 0, nullptr);
                else NewPadItem(b.head, uint16_t((i + k) % 3 == 1 ? 0 : 2), 1, kInchSub, 0.05, 0.05, 0.02, far, far, 0,
                                0, nullptr, nullptr);
            }
        }
        RenderView v = View(400, 320, 100);   // 8 bands of 40 rows
        RenderedImage image = b.Render(v);
        const RenderedImage again = b.Render(v);
        image.height *= 2;
        image.pixels.insert(image.pixels.end(), again.pixels.begin(), again.pixels.end());
        // Every pad in the view shows in both: its centre is not the background.
        for (int i = 0; i < 640; i++) {
            const int x = 10 + (i % 20) * 20, y = 319 - (5 + (i / 20) * 10);
            EXPECT_NE(image.At(x, y), image.At(x + 10, y)) << "pad " << i;
            EXPECT_NE(again.At(x, y), again.At(x + 10, y)) << "pad " << i << ", again";
        }
        return image;
    });
}

// The bands keep what they chose to draw while nothing it was chosen by
// changed: a repaint after a change that does not raise the change serial
// (marks, the view) must draw what a thread that kept nothing draws. The
// steps apply one after another to one board.
TEST(RepaintBands, KeptChoicesFollowMarksAndTheView) {
    const int32_t saved = RepaintThreadCount;
    RepaintThreadCount = 4;
    Board b;
    std::vector<Cell*> tracks;
    for (int i = 0; i < 400; i++) {
        const double x = 0.1 + (i * 37 % 97) * 0.04, y = 0.1 + (i * 53 % 89) * 0.035;
        tracks.push_back(b.Line(uint16_t(1 + i % 2), 0.02, x, y, x + 0.3 * ((i % 3) - 1), y + 0.25));
        if (i % 3 == 0) tracks.back()->tag |= 0x10;   // highlighted
    }
    RenderView v = View(400, 320, 100);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"unchanged", [] {}},
        {"highlights cleared", [&] { for (Cell* t : tracks) t->tag &= ~0x10; }},
        {"other tracks highlighted", [&] { for (size_t i = 1; i < tracks.size(); i += 3) tracks[i]->tag |= 0x10; }},
        {"view moved up by part of a band", [&] { v.originY += 0.27; }},
        {"view moved right", [&] { v.originX += 0.9; }},
        {"taller view", [&] { v.height = 360; }},
        {"zoomed in", [&] { v.zoom = 180; }},
    };
    // As RenderDocument, but the fonts are built once: building them anew
    // would have every repaint make its entries afresh.
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();
    auto render = [&] {
        ResetScreenDeviceFake();
        EXPECT_TRUE(RebuildBackBuffer({0, 0, v.width, v.height}));
        SetFakeScreen({0, 0, v.width, v.height}, 0);
        b.window->View = AddFakeWindow(1, {0, 0, v.width, v.height}, 0);
        b.window->WindowRect = {0, 0, v.width, v.height};
        b.window->Zoom = v.zoom;
        b.window->ViewOrigin = {v.originX, v.originY};
        std::fill_n(BackBufferPixels, size_t(v.width) * size_t(v.height), 0u);
        if (BeginScreenOutput(b.window->View)) EXPECT_EQ(RenderWindowContents(b.window, 0, 0), 1);
        FinishScreenOutput(0);
        RenderedImage image;
        image.width = v.width, image.height = v.height;
        image.pixels.assign(BackBufferPixels, BackBufferPixels + size_t(v.width) * size_t(v.height));
        b.window->View = nullptr;
        return image;
    };
    render();
    for (const Step& step : steps) {
        step.change();
        const RenderedImage kept = render();
        RenderedImage fresh;   // from a thread that has drawn nothing before
        std::thread([&] { fresh = render(); }).join();
        ASSERT_EQ(kept.pixels.size(), fresh.pixels.size()) << step.name;
        size_t differ = 0;
        while (differ < fresh.pixels.size() && kept.pixels[differ] == fresh.pixels[differ]) differ++;
        EXPECT_EQ(differ, fresh.pixels.size()) << step.name << ": first difference at x " << differ % size_t(fresh.width)
                                               << ", y " << differ / size_t(fresh.width);
    }
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
    FreeBackBuffer();
    ResetScreenDeviceFake();
    RepaintThreadCount = saved;
}

// Texts of every anchor, several turns, small (drawn in the small-text
// font) and large, mirrored or not, with stored lengths too short, too
// long, 0 and negative, placed across the edges of the bands: the bands
// pass over a text by its reach, so each band must still draw its part.
// The first repaint stores the measured lengths, the second draws by them
// from the entries it kept; the two images stand one above the other.
TEST(RepaintBands, TextsAcrossBandEdgesOnAnyThreadCount) {
    ExpectSameOnThreadCounts("texts", nullptr, [] {
        Board b;
        const double heights[] = {0.03, 0.12, 0.3};
        const double turns[] = {0, 0.1, 0.25, 0.6, 0.875};
        const uint32_t anchors[] = {0, 5, 10, 15};
        const double lengths[] = {0.01, -0.5, 0, 3.0, 0.4, 0.2, -0.05};
        for (int i = 0; i < 64; i++) {
            const double x = 0.3 + (i % 8) * 0.45, y = 0.38 + (i / 8) * 0.4 + ((i % 3) - 1) * 0.03;
            Cell* text = NewTextItem(b.head, 2, 0, kInchSub, lengths[i % 7], heights[i % 3], anchors[i % 4], x, y,
                                     turns[i % 5], i % 2 ? "MW1" : "Tg");
            EXPECT_NE(text, nullptr);
            if (text && i % 6 == 0) FindSubCell(text, kTextFormat)->subType = 1;   // mirrored
        }
        const RenderView v = View(400, 320, 100);   // 8 bands of 40 rows
        RenderedImage image = b.Render(v);
        const RenderedImage again = b.Render(v);
        image.height *= 2;
        image.pixels.insert(image.pixels.end(), again.pixels.begin(), again.pixels.end());
        return image;
    });
}

// A list long enough that its entries are made on helper threads, first
// repainted while input waits: the bands then draw on this thread alone,
// the repaint gives way, and the helpers that made the entries must still
// end. The entries they made serve the next repaint, which must draw what
// one thread draws.
TEST(RepaintBands, EntriesMadeOnHelpersServeARepaintThatGaveWay) {
    ExpectSameOnThreadCounts("entries made on helpers", nullptr, [] {
        Board b;
        for (int i = 0; i < 40000; i++) {
            const double x = 0.05 + (i % 200) * 0.02, y = 0.05 + (i / 200) * 0.015;
            b.Line(uint16_t(1 + i % 2), 0.005, x, y, x + 0.01 * (i % 3), y + 0.01);
            // Arcs far outside the view: the points where the repaint looks for input.
            if (i % 100 == 0) NewArcItem(b.head, 1, 0, kInchSub, 0.01, 100, 100, kInchSub, 1, 0, 1, 0, 0, nullptr);
        }
        const RenderView v = View(400, 320, 100);
        RepaintPollInterval = 0;
        FakeRepaintInput = 1;
        RenderedImage image;
        EXPECT_EQ(RenderDocument(b.window, v, &image), 0);
        FakeRepaintInput = 0;
        RepaintPollInterval = 100;
        return b.Render(v);
    });
}

// Every pixel a text draws lies within its reach of the insertion point,
// for the same kinds of text, each drawn alone.
TEST(Repaint, TextsDrawWithinTheirReach) {
    struct Case {
        const char* name;
        double height, turns, length;
        uint32_t anchor;
        bool mirrored;
        const char* text;
    };
    const Case cases[] = {
        {"small, left, too short", 0.03, 0, 0.01, 0, false, "MWMW"},
        {"large, centre, turned", 0.3, 0.1, 0.4, 5, false, "MW1"},
        {"large, right, upright, negative", 0.3, 0.25, -0.5, 10, false, "Tg"},
        {"mirrored, offset, zero length", 0.2, 0.6, 0, 15, true, "MW1"},
        {"too long", 0.12, 0.875, 3.0, 0, false, "i"},
    };
    for (const Case& c : cases) {
        Board b;
        Cell* text = NewTextItem(b.head, 2, 0, kInchSub, c.length, c.height, c.anchor, 1.5, 1.0, c.turns, c.text);
        ASSERT_NE(text, nullptr) << c.name;
        if (c.mirrored) FindSubCell(text, kTextFormat)->subType = 1;
        TextData data;
        DecodeText(&data, text, nullptr);
        const double reach = TextReach(data);
        ASSERT_GT(reach, 0) << c.name;
        b.SetDisplay(0x21, 0x70303);   // texts with their pens and a mark on the insertion point
        const RenderedImage image = b.Render(View(300, 200, 100));
        const double cx = WorldToScreenX(b.window, 1.5), cy = WorldToScreenY(b.window, 1.0);
        int inked = 0;
        double farthest = 0;
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++)
                if (image.At(x, y) != 0) {
                    inked++;
                    farthest = std::max(farthest, std::hypot(x - cx, y - cy));
                }
        EXPECT_GT(inked, 0) << c.name;
        EXPECT_LE(farthest, reach * 100 + 1.5) << c.name;
    }
}

// Texts the bands cannot bound are walked by every band: a line break, a
// size code, a stored line count, a TrueType font.
TEST(Repaint, TextsWithoutABoundHaveNoReach) {
    struct Case {
        const char* name;
        const char* text;
        uint16_t lines;
        uint32_t font;
    };
    const Case cases[] = {
        {"line break", "A\xFF" "B", 0, 0},
        {"larger", "\xC3" "AB", 0, 0},
        {"stored line count", "AB", 1, 0},
        {"TrueType font", "AB", 0, 16},
    };
    Board b;
    for (const Case& c : cases) {
        Cell* text = NewTextItem(b.head, 2, 0, kInchSub, 0.2, 0.1, 0, 1.0, 1.0, 0, c.text);
        ASSERT_NE(text, nullptr) << c.name;
        FindSubCell(text, kTextLength)->value = c.lines;
        FindSubCell(text, kTextFormat)->b.u = c.font;
        TextData data;
        DecodeText(&data, text, nullptr);
        EXPECT_EQ(TextReach(data), 0) << c.name;
    }
    const Case plain = {"plain", "AB", 0, 0};
    Cell* text = NewTextItem(b.head, 2, 0, kInchSub, 0.2, 0.1, 0, 1.0, 1.0, 0, plain.text);
    TextData data;
    DecodeText(&data, text, nullptr);
    EXPECT_GT(TextReach(data), 0) << plain.name;
}

// ---- Built-in documents

TEST(Repaint, GridDotsByPitch) {
    struct Case {
        const char* name;
        double spacing;   // inches; the zoom is 100 pixels per inch
        const char* dotSize;
        int dots;         // dots over 201 x 101 pixels (world y = 0 lies just below)
        int diameter;
    };
    const Case cases[] = {
        {"pitch 7: too dense", 0.07, "0", 0, 0},
        {"pitch 25, size 0: single pixels", 0.25, "0", 9 * 4, 1},
        {"pitch 24, size 5: diameter 2", 0.24, "5", 9 * 4 * 5, 3},
    };
    for (const Case& c : cases) {
        Board b;
        SetSetting("Grid Dot Size", c.dotSize);
        b.SetDotSpacing(c.spacing);
        b.SetDisplay(0x23, 0xFFFFFF);
        RenderedImage image = b.Render(View(201, 101, 100));
        int white = Count(image, 0xFFFFFF);
        if (c.dots == 0) {
            EXPECT_EQ(white, 0) << c.name;
        } else {
            EXPECT_GE(white, c.dots) << c.name;   // the dots cut at the edges come on top
        }
        // A dot of radius r is 2r + 1 pixels across (diameter 2: radius 1,
        // a plus of five pixels).
        if (c.diameter == 1) {
            EXPECT_EQ(image.At(25, 76), 0xFFFFFFu) << c.name;
        }
        if (c.diameter == 3) {
            EXPECT_EQ(image.At(24, 77), 0xFFFFFFu) << c.name;
            EXPECT_EQ(image.At(25, 77), 0xFFFFFFu) << c.name;
            EXPECT_EQ(image.At(24, 78), 0xFFFFFFu) << c.name;
        }
    }
    DeleteSetting("Grid Dot Size");
}

TEST(Repaint, LayersDrawInOrderWithCurrentOnTop) {
    Board b;
    b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);   // red copper
    b.Line(2, 0.1, 1.0, 0.1, 1.0, 0.9);   // white silk, current: on top
    RenderedImage image = b.Render(View(200, 100, 100));
    EXPECT_EQ(image.At(100, 50), 0xFFFFFFu);
    EXPECT_EQ(image.At(50, 50), 0xFF0000u);
    SetCurrentLayer(b.window, 1);         // now the copper one is on top
    image = b.Render(View(200, 100, 100));
    EXPECT_EQ(image.At(100, 50), 0xFF0000u);
    EXPECT_TRUE(Golden("repaint_two_layers", image));
}

// "&1" in a component shows the component's label 1, drawn as that text
// would be drawn on its own.
TEST(Repaint, ComponentTextsShowTheirLabels) {
    Board plain;
    NewTextItem(plain.head, 2, 0, kInchSub, 0.6, 0.3, 0, 0.2, 0.3, 0, "MMMM");
    Board labelled;
    testitems::Component c = testitems::AddComponent(labelled.head, "U1");
    testitems::AddPinLabel(c, 1, "MMMM");
    NewTextItem(c.head, 2, 0, kInchSub, 0.6, 0.3, 0, 0.2, 0.3, 0, "&1");
    int expected = Count(plain.Render(View(200, 100, 100)), 0xFFFFFF);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(Count(labelled.Render(View(200, 100, 100)), 0xFFFFFF), expected);
}

TEST(Repaint, HiddenLayerAndGrabbedItemsAreNotDrawn) {
    Board b;
    b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);
    Cell* grabbed = b.Line(2, 0.1, 1.0, 0.1, 1.0, 0.9);
    grabbed->tag |= kItemMarkGrabbed;
    FindSubCell(b.top, kLayerCodeScreen)->a.u |= 0x1000000;
    RenderedImage image = b.Render(View(200, 100, 100));
    EXPECT_EQ(Count(image, 0xFF0000), 0);
    EXPECT_EQ(Count(image, 0xFFFFFF), 0);
}

// A repaint keeps what it learnt of a document's items for the next one
// while the document stays as it was: a journalled move, its undo, a
// deletion and an item added outside the journal all show in the very next
// repaint, on one thread and on several.
TEST(Repaint, ChangesShowInTheNextRepaint) {
    const int32_t saved = RepaintThreadCount;
    constexpr uint32_t kRed = 0xFF0000;
    for (int threads : {1, 8}) {
        RepaintThreadCount = threads;
        Board b;
        Cell* track = b.Line(1, 0.1, 0.2, 0.2, 0.8, 0.2);   // rows 75 to 85
        b.Line(2, 0.02, 1.0, 0.1, 1.0, 0.9);
        const RenderView v = View(200, 100, 100);
        const RenderedImage before = b.Render(v);
        ASSERT_EQ(before.At(50, 80), kRed) << threads;

        JournalModified(b.head, track, kUndoNewStep);
        SetCellDouble(FindSubCell(track, kLineY1), 0.7);
        SetCellDouble(FindSubCell(track, kLineY2), 0.7);
        RenderedImage image = b.Render(v);
        EXPECT_EQ(image.At(50, 30), kRed) << threads << " threads: moved";
        EXPECT_EQ(image.At(50, 80), 0u) << threads << " threads: moved";

        ASSERT_EQ(UndoStep(b.window, 0), 1);
        EXPECT_EQ(b.Render(v).pixels, before.pixels) << threads << " threads: undone";

        JournalDeleted(b.head, track, kUndoNewStep);
        EXPECT_EQ(Count(b.Render(v), kRed), 0) << threads << " threads: deleted";

        b.Line(1, 0.1, 1.2, 0.5, 1.8, 0.5);
        EXPECT_EQ(b.Render(v).At(150, 50), kRed) << threads << " threads: added";
    }
    RepaintThreadCount = saved;
}

// A repaint finds that the document's items are the ones it kept by
// meeting them in their order: an item taken out of the list and put back
// outside the journal (the change serial stays) shows so in the very next
// repaint, whether it is the first item met, one within or the last (the
// list then ends early), on one thread and on several.
TEST(Repaint, ItemsTakenOutAndPutBackOutsideTheJournalShow) {
    const int32_t saved = RepaintThreadCount;
    constexpr uint32_t kRed = 0xFF0000;
    const int rows[3] = {80, 50, 20};   // of the tracks at y 0.2, 0.5 and 0.8
    for (int threads : {1, 8}) {
        RepaintThreadCount = threads;
        for (int out : {2, 1, 0}) {   // the newest is met first
            Board b;
            Cell* tracks[3];
            for (int i = 0; i < 3; i++) tracks[i] = b.Line(1, 0.1, 0.2, 0.2 + 0.3 * i, 1.8, 0.2 + 0.3 * i);
            const RenderView v = View(200, 100, 100);
            auto expectShown = [&](const char* step, int missing) {
                const RenderedImage image = b.Render(v);
                for (int i = 0; i < 3; i++)
                    EXPECT_EQ(image.At(100, rows[i]), i == missing ? 0u : kRed)
                        << threads << " threads, track " << out << " " << step << ": track " << i;
            };
            expectShown("before", -1);
            const uint32_t serial = DocumentChangeSerial.load();
            Cell* follower = ListUnlink(tracks[out]);
            expectShown("taken out", out);
            ListInsertBefore(tracks[out], follower);
            ASSERT_EQ(DocumentChangeSerial.load(), serial);
            expectShown("put back", -1);
        }
    }
    RepaintThreadCount = saved;
}

// Marks change outside the journal, so what a repaint keeps of a document
// must not include them: a track and a fill grabbed, highlighted and let go
// between repaints show so in the next one, on one thread and on several.
TEST(Repaint, MarksSetBetweenRepaintsShowInTheNext) {
    const int32_t saved = RepaintThreadCount;
    constexpr uint32_t kRed = 0xFF0000, kHighlight = 0x00FF00;
    struct Step {
        const char* name;
        uint8_t marks;
        uint32_t track, fill;   // the colours at the centre line of each
    };
    const Step steps[] = {
        {"plain", 0, kRed, kRed},
        {"grabbed", kItemMarkGrabbed, 0, 0},
        {"highlighted", kItemMarkHighlighted, kHighlight, kHighlight},
        {"let go", 0, kRed, kRed},
    };
    for (int threads : {1, 8}) {
        RepaintThreadCount = threads;
        Board b;
        Cell* track = b.Line(1, 0.01, 0.2, 0.2, 1.8, 0.2);   // row 80, one pixel
        Cell* fill = NewLineItem(b.head, 1, 1, kInchSub, 0, 0.8, 0.5, 1.2, 0.7, nullptr);
        ASSERT_NE(fill, nullptr);
        Cell* tail = fill;
        while (tail->link) tail = tail->link;
        const double corners[4][2] = {{0.8, 0.5}, {1.2, 0.5}, {1.2, 0.7}, {0.8, 0.7}};
        for (const auto& p : corners) {
            tail = ChainAppendValue(tail, kLineVertexX, kCoordinateSubType, WordOf(p[0]), WordOfInt(0));
            tail = ChainAppendValue(tail, kLineVertexY, kCoordinateSubType, WordOf(p[1]), WordOfInt(0));
        }
        const RenderView v = View(200, 100, 100);
        for (const Step& s : steps) {
            for (Cell* item : {track, fill}) item->tag = uint8_t((item->tag & ~kItemMarkMask) | s.marks);
            const RenderedImage image = b.Render(v);
            EXPECT_EQ(image.At(50, 80), s.track) << threads << " threads, " << s.name << ": track";
            EXPECT_EQ(image.At(100, 40), s.fill) << threads << " threads, " << s.name << ": fill";
        }
    }
    RepaintThreadCount = saved;
}

TEST(Repaint, HighlightedTracksShowACoreOfTheirLayer) {
    Board b;
    Cell* wide = b.Line(1, 0.1, 0.2, 0.7, 1.8, 0.7);     // 10 pixels wide
    Cell* narrow = b.Line(1, 0.01, 0.2, 0.3, 1.8, 0.3);  // 1 pixel wide
    wide->tag |= 0x10;
    narrow->tag |= 0x10;
    b.SetDisplay(0x21, 0x30303);
    RenderedImage image = b.Render(View(200, 100, 100));
    // The wide band: highlight at its edges, the layer's red in its core.
    EXPECT_EQ(image.At(100, 30), 0xFF0000u);
    EXPECT_EQ(image.At(100, 26), 0x00FF00u);
    EXPECT_EQ(image.At(100, 34), 0x00FF00u);
    // The narrow track: highlight only.
    EXPECT_EQ(image.At(100, 70), 0x00FF00u);
    EXPECT_TRUE(Golden("repaint_highlighted_tracks", image));
}

TEST(Repaint, InterruptedRepaintStillRestoresTheCrossHair) {
    Board b;
    // Lines with arcs far outside the view between them: each arc is a
    // point where the repaint looks for input.
    for (int i = 0; i < 50; i++) {
        b.Line(2, 0.01, 0.1, 0.01 + i * 0.02, 1.9, 0.01 + i * 0.02);
        NewArcItem(b.head, 2, 0, kInchSub, 0.01, 100, 100, kInchSub, 1, 0, 1, 0, 0, nullptr);
    }
    b.window->CrossHairState = kCrossHairDrawn;
    b.window->CrossHairScreenPos.x = 40;
    b.window->CrossHairScreenPos.y = 20;
    RepaintPollInterval = 0;
    FakeRepaintInput = 1;
    RenderedImage image;
    EXPECT_EQ(RenderDocument(b.window, View(200, 100, 100), &image), 0);
    FakeRepaintInput = 0;
    RepaintPollInterval = 100;
    // Not every line was drawn, but the cross-hair lines are on the picture.
    EXPECT_GT(FakeRepaintPolls, 0);
    EXPECT_LT(Count(image, 0xFFFFFF), 5 * 180);
    EXPECT_EQ(image.At(40, 0), 0x7F7F7Fu);
    EXPECT_EQ(image.At(199, 20), 0x7F7F7Fu);
}

TEST(Repaint, WindowWithoutDocumentShowsItsPicture) {
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    RenderedImage image;
    EXPECT_EQ(RenderDocument(window, View(160, 120, 0), &image), 1);
    EXPECT_GT(window->Zoom, 0);
    FreeEditingWindowRecord(window);
}

// A pane that follows another window's document (the Quick Zoom overview)
// shows nothing of its own while that window shows no drawing, and a file
// dialog's preview shows nothing while no file is previewed: neither the
// built-in picture nor anything else. A window of its own keeps its picture.
TEST(Repaint, AFollowingPaneWithoutDocumentIsEmpty) {
    BuildBuiltInPictures();
    struct Case {
        const char* name;
        int subWindowMark;
        WindowHandle linked;
        bool empty;
    } cases[] = {
        {"editing window", 0, nullptr, false},
        {"file preview", kSubWindowMark, nullptr, false},
        {"overview following a window", kSubWindowMark, reinterpret_cast<WindowHandle>(uintptr_t(0x77)), true},
        {"file dialog's preview of nothing", kFileDialogPreviewMark, nullptr, true},
    };
    for (const Case& c : cases) {
        EditingWindow* window = NewEditingWindowRecord(2, 0);
        window->SubWindowMark = SubWindowMarks(c.subWindowMark);
        window->LinkedWindow = c.linked;
        window->BackgroundColor = 0x102030;
        RenderedImage image;
        EXPECT_EQ(RenderDocument(window, View(160, 120, 0), &image), 1) << c.name;
        const uint32_t background = image.At(0, 0);
        const auto other = std::count_if(image.pixels.begin(), image.pixels.end(),
                                         [&](uint32_t p) { return p != background; });
        if (c.empty) EXPECT_EQ(other, 0) << c.name;
        else EXPECT_GT(other, 100) << c.name;
        FreeEditingWindowRecord(window);
    }
}

// ---- Single items inside an output

class ItemDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScreenDeviceFake();
        ASSERT_EQ(RebuildBackBuffer({0, 0, 200, 100}), 1);
        SetFakeScreen({0, 0, 200, 100}, 0);
        handle = AddFakeWindow(1, {0, 0, 200, 100}, 0);
        b.window->View = handle;
        b.window->WindowRect = {0, 0, 200, 100};
        b.window->Zoom = 100;
        b.window->DrawModes = 0x30303;
        b.window->BackgroundColor = 0x000000;
        b.window->HighlightColor = 0x00FF00;
        std::fill_n(BackBufferPixels, 200 * 100, 0u);
    }
    void TearDown() override {
        while (HoldsSpinLock(&ScreenLock)) FinishScreenOutput(1);
        FreeBackBuffer();
        ResetScreenDeviceFake();
    }
    uint32_t At(int x, int y) const { return BackBufferPixels[y * 200 + x]; }
    Board b;
    WindowHandle handle = nullptr;
};

TEST_F(ItemDraw, NothingIsDrawnOutsideAnOutput) {
    Cell* line = b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);
    EXPECT_EQ(DrawItem(b.window, line, 0xFFFFFF, 2), 0);
    EXPECT_EQ(RedrawItem(b.window, line), 0);
    EXPECT_EQ(EraseItem(b.window, line), 0);
    EXPECT_EQ(At(100, 50), 0u);
}

TEST_F(ItemDraw, RedrawUsesOwnLayerOrYellow) {
    Cell* onTop = b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);
    Cell* noLayer = b.Line(7, 0.1, 0.2, 0.2, 1.8, 0.2);
    ASSERT_EQ(BeginScreenOutput(handle), 1);
    EXPECT_EQ(RedrawItem(b.window, onTop), 1);
    EXPECT_EQ(RedrawItem(b.window, noLayer), 1);
    EXPECT_EQ(At(100, 50), 0xFF0000u);
    EXPECT_EQ(At(100, 80), kNoLayerColour);
    // Erasing paints the background over it, whatever lies there.
    EXPECT_EQ(EraseItem(b.window, onTop), 1);
    EXPECT_EQ(At(100, 50), 0u);
    EXPECT_EQ(DrawItemHighlighted(b.window, onTop), 1);
    EXPECT_EQ(At(100, 50), 0xFFFF00u);   // not highlighted: yellow
    onTop->tag |= 0x10;
    EXPECT_EQ(DrawItemHighlighted(b.window, onTop), 1);
    EXPECT_EQ(At(100, 50), 0xFFFFFFu);
    FinishScreenOutput(1);
}

TEST_F(ItemDraw, HiddenLayerAndKindTwoDrawNothing) {
    Cell* line = b.Line(1, 0.1, 0.2, 0.5, 1.8, 0.5);
    FindSubCell(b.top, kLayerCodeScreen)->a.u |= 0x1000000;
    ASSERT_EQ(BeginScreenOutput(handle), 1);
    EXPECT_EQ(RedrawItem(b.window, line), 1);
    EXPECT_EQ(At(100, 50), 0u);
    const uint8_t tag = line->tag;
    line->tag = kItemDefaultFill;
    EXPECT_EQ(DrawItem(b.window, line, 0xFFFFFF, 0), 0);
    line->tag = tag;
    FinishScreenOutput(1);
}

TEST_F(ItemDraw, RepaintWorldRectKeepsToItsRectangle) {
    b.Line(2, 0.1, 0.1, 0.5, 1.9, 0.5);
    ASSERT_EQ(BeginScreenOutput(handle), 1);
    EXPECT_EQ(RepaintWorldRect(b.window, {0.9, 0.0, 1.1, 1.0}), 1);
    FinishScreenOutput(1);
    EXPECT_EQ(At(100, 50), 0xFFFFFFu);
    EXPECT_EQ(At(50, 50), 0u);   // outside the rectangle: untouched
    ASSERT_EQ(BeginScreenOutput(handle), 1);
    EXPECT_EQ(RepaintWorldRect(b.window, {1.1, 0.0, 0.9, 1.0}), 0);
    FinishScreenOutput(1);
}

TEST_F(ItemDraw, InvalidateReachesSiblingWindowsOnly) {
    Cell* line = b.Line(2, 0.1, 0.5, 0.5, 1.5, 0.5);
    EXPECT_EQ(InvalidateItem(b.window, line), 0);   // no sibling
    EXPECT_TRUE(TheScreenDeviceFake().invalidations.empty());
    // A second window on the same document, in the first one's ring.
    EditingWindow* sibling = NewEditingWindowRecord(2, 0);
    sibling->ActiveDataFile = b.head;
    sibling->View = FakeWindowHandle(2);
    sibling->WindowRect = {0, 0, 200, 100};
    sibling->Zoom = 100;
    ListInsertBefore(WindowRing(sibling), WindowRing(b.window));
    EXPECT_EQ(InvalidateItem(b.window, line), 1);
    ASSERT_EQ(TheScreenDeviceFake().invalidations.size(), 1u);
    const FakeInvalidation& inv = TheScreenDeviceFake().invalidations[0];
    EXPECT_EQ(inv.window, sibling->View);
    EXPECT_LE(inv.rect.left, 45);
    EXPECT_GE(inv.rect.right, 155);
    EXPECT_LE(inv.rect.top, 45);
    EXPECT_GE(inv.rect.bottom, 55);
    ListUnlink(WindowRing(sibling));
    MakeRingOfOne(WindowRing(sibling));
    FreeEditingWindowRecord(sibling);
}

// ---- Cross-hair

TEST_F(ItemDraw, CrossHairLinesRemoveThemselves) {
    for (int style : {0, 1, 4}) {
        std::fill_n(BackBufferPixels, 200 * 100, 0x123456u);
        b.window->CrossHairStyle = CrossHairStyles(style == 4 ? 0 : style);
        if (style == 4) {
            b.window->OrthoMode = kOrtho45;
            Cell* node = ListAppendTagged(&b.window->GrabList, kPlacedLineTag);
            ASSERT_NE(node, nullptr);
        }
        b.window->CrossHairScreenPos.x = 70;
        b.window->CrossHairScreenPos.y = 30;
        XorColour = kXorOverlayColour;
        ASSERT_EQ(BeginScreenOutput(handle), 1);
        DrawCrossHairLines(b.window);
        int changed = 0;
        for (int i = 0; i < 200 * 100; i++) changed += BackBufferPixels[i] != 0x123456u;
        EXPECT_GT(changed, 50) << style;
        DrawCrossHairLines(b.window);
        FinishScreenOutput(1);
        for (int i = 0; i < 200 * 100; i++) ASSERT_EQ(BackBufferPixels[i], 0x123456u) << "style " << style;
        if (style == 4) {
            ListDeleteCell(NextMember(&b.window->GrabList));
            b.window->OrthoMode = kOrthoOff;
        }
    }
}

struct OrthoCase {
    const char* name;
    int mode;
    bool placingLine;
    WorldPoint p, d, expected;
};

TEST(CrossHair, OrthoConstraint) {
    const double a80 = 80 * M_PI / 180, a91 = 91 * M_PI / 180;
    const OrthoCase cases[] = {
        {"90: near the x axis stays horizontal", 1, false, {5, 0}, {std::cos(a80), std::sin(a80)}, {std::cos(a80), 0}},
        {"90: past 90 degrees turns vertical", 1, false, {5, 0}, {std::cos(a91), std::sin(a91)}, {0, std::sin(a91)}},
        {"45: quadrant 0 onto the diagonal", 2, false, {1, 1}, {3, 1}, {1, 1}},
        {"45: knee of a placed line", 2, true, {1, 1}, {5, 2}, {3, 0}},
        {"45: no knee on the diagonal", 2, true, {1, 1}, {2, 2}, {2, 2}},
        {"both: near 45 degrees", 3, false, {1, 1}, {3, 2.8}, {2.8, 2.8}},
        {"both: near the y axis", 3, false, {0, 1}, {0.1, 3}, {0, 3}},
        {"off", 0, false, {0, 1}, {0.3, 0.7}, {0.3, 0.7}},
    };
    for (const OrthoCase& c : cases) {
        WorldPoint d = c.d;
        ConstrainOrtho(OrthoModes(c.mode), {0, 0}, c.p, c.placingLine, &d);
        EXPECT_NEAR(d.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(d.y, c.expected.y, 1e-9) << c.name;
    }
}

}  // namespace

// A text's stored length is what it measured when last drawn; a file from
// another program, or a label standing for "&1", can hold a shorter one. The
// first drawing must still show the whole text, as later ones do.
TEST(Repaint, TextsLongerThanTheirStoredLengthAreDrawnWhole) {
    Board plain;
    NewTextItem(plain.head, 2, 0, kInchSub, 0.1, 0.3, 0, 0.2, 0.3, 0, "MMMM");
    Board labelled;
    testitems::Component c = testitems::AddComponent(labelled.head, "U1");
    testitems::AddPinLabel(c, 1, "MMMM");
    NewTextItem(c.head, 2, 0, kInchSub, 0.1, 0.3, 0, 0.2, 0.3, 0, "&1");
    for (Board* b : {&plain, &labelled}) {
        int first = Count(b->Render(View(200, 100, 100)), 0xFFFFFF);
        int second = Count(b->Render(View(200, 100, 100)), 0xFFFFFF);
        EXPECT_GT(first, 0);
        EXPECT_EQ(first, second);
    }
}

// Where a text's anchor is centred or right its place hangs on its length,
// and so does the box a TrueType text is rendered into. The stored length
// was measured at the zoom of the last drawing, where the text may have had
// the small-text font, its own font or another TrueType size; the first
// drawing at a new zoom must still show what every later one shows.
TEST(Repaint, TheFirstPaintAtANewZoomShowsWhatLaterPaintsShow) {
    struct Text {
        uint32_t anchor;
        bool trueType, mirrored;
        double arc;   // inches
    };
    const Text texts[] = {
        {0, false, false, 0},   {5, false, false, 0},   {10, false, false, 0}, {14, false, true, 0},
        {2, false, false, 0.4}, {9, false, false, -0.6}, {0, true, false, 0},  {5, true, false, 0},
        {10, true, false, 0},   {13, true, true, 0},
    };
    struct Case {
        const char* name;
        double from, to;   // pixels per inch; 0: not drawn before
    } cases[] = {
        {"the small-text font, then the own font", 30, 120},
        {"the own font, then the small-text font", 120, 30},
        {"the own font and TrueType at another size", 100, 137},
        {"the first paint of all", 0, 100},
    };
    const double centreX = 1.5, centreY = 1.2;
    auto view = [&](double zoom) {
        RenderView v = View(400, 300, zoom);
        v.originX = centreX - 200 / zoom;
        v.originY = centreY - 150 / zoom;
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        const int font = FindFont(b.head, "Arial/B", 1, nullptr);
        ASSERT_EQ(font, 16);
        for (size_t i = 0; i < std::size(texts); i++) {
            const Text& t = texts[i];
            Cell* item = NewTextItem(b.head, 2, 0, kInchSub, 0.25, 0.1, t.anchor, 0.6 + (i % 2) * 1.6,
                                     0.3 + (i / 2) * 0.45, 0, "MWi lm");
            ASSERT_NE(item, nullptr);
            Cell* format = FindSubCell(item, kTextFormat);
            if (t.trueType) format->b.u = (format->b.u & ~uint64_t(kTextFontMask)) | uint64_t(font);
            if (t.mirrored) format->subType = 1;
            if (t.arc != 0) testitems::AppendDoubles(testitems::LastNumberCell(item), {{kTextArc, t.arc}});
        }
        if (c.from != 0) b.Render(view(c.from));
        const RenderedImage first = b.Render(view(c.to));
        const RenderedImage later = b.Render(view(c.to));
        EXPECT_GT(Count(first, 0xFFFFFF), 0);
        int differences = 0;
        size_t at = 0;
        for (size_t i = 0; i < first.pixels.size(); i++)
            if (first.pixels[i] != later.pixels[i] && differences++ == 0) at = i;
        EXPECT_EQ(differences, 0) << "first at " << at % 400 << "," << at / 400;
        if (differences) {
            WriteRenderedPng(testing::TempDir() + "first-paint-" + std::to_string(int(c.to)) + ".png", first);
            WriteRenderedPng(testing::TempDir() + "later-paint-" + std::to_string(int(c.to)) + ".png", later);
        }
    }
}
