// A board for the routing pass tests: a router state with its track
// width and clearances on routing layers 1 and 2, connections of two pads
// joined by a rat line with its cost cell, pin columns, and the routed
// tracks read back in document order.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "nets/router/routerstate.h"
#include "tests/nets/netfixture.h"

namespace netfixture {

class RouteTest : public NetTest {
protected:
    void TearDown() override {
        if (widthCell) FreeCell(widthCell);
        NetTest::TearDown();
    }
    RouterState& State(double width = 0.01, double lineToPad = 0.01) {
        state = std::make_unique<RouterState>();
        EXPECT_EQ(StartRouterState(state.get(), window), 1);
        if (!widthCell) widthCell = AllocCell();
        widthCell->subType = ValueSubType(3, 0);
        SetCellDouble(widthCell, width);
        state->lineWidthCell = widthCell;
        state->queries.lineToLine = 0.01;
        state->queries.lineToPad = lineToPad;
        state->routingLayers.set(1);
        state->routingLayers.set(2);
        return *state;
    }
    // Two pads of the signal (none with a size of 0) joined by a rat line of
    // that cost and pad layers.
    Cell* Connection(Cell* signal, double x1, double y1, double x2, double y2, float cost = 0,
                     int16_t layerA = 0, int16_t layerB = 0, double padSize = 0.04) {
        if (padSize > 0) {
            WithSignal(Pad(x1, y1, 1, 1, padSize), signal);
            WithSignal(Pad(x2, y2, 1, 1, padSize), signal);
        }
        Cell* rat = WithSignal(Line(x1, y1, x2, y2, kRatnestLayer, 0.011), signal);
        CellWord c = WordOfInt(0);
        c.f[0] = cost;
        ChainAppendValue(rat, kLineCost, 0, WordOfInt(int64_t(uint16_t(layerA)) | int64_t(uint16_t(layerB)) << 16), c);
        return rat;
    }
    // A Component holding a column of pin pads of the given size at x.
    void Column(double x, std::initializer_list<double> ys, double size) {
        Component c = AddComponent(head, "CONN", x, 0);
        int pin = 1;
        for (double y : ys) {
            Cell* pad = SizedPad(c.head, x, y, 1, 1, size, size);
            ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin++), WordOfInt(0));
        }
    }
    // The routed tracks, in document order, as their end points.
    std::vector<std::array<double, 5>> Tracks() {
        std::vector<std::array<double, 5>> t;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kItemLine && m->subType == kRoutedTrackSubType)
                t.push_back({X(m, kLineX1), X(m, kLineY1), X(m, kLineX2), X(m, kLineY2), double(m->value)});
        return t;
    }
    static void ExpectPath(const std::vector<std::array<double, 5>>& tracks,
                           std::vector<std::pair<double, double>> points) {
        ASSERT_EQ(tracks.size() + 1, points.size());
        for (size_t i = 0; i < tracks.size(); i++) {
            EXPECT_NEAR(tracks[i][0], points[i].first, 1e-9) << i;
            EXPECT_NEAR(tracks[i][1], points[i].second, 1e-9) << i;
            EXPECT_NEAR(tracks[i][2], points[i + 1].first, 1e-9) << i;
            EXPECT_NEAR(tracks[i][3], points[i + 1].second, 1e-9) << i;
        }
    }
    bool Present(Cell* item) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m == item) return true;
        return false;
    }
    std::unique_ptr<RouterState> state;
    Cell* widthCell = nullptr;
};

}  // namespace netfixture
