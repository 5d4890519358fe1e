// The autorouter on its worker while the window's view is repainted again
// and again: the run must leave the same board as a run nobody watched, and
// (under ThreadSanitizer) the two threads never touch a cell at once.
#include <string>

#include "core/undo.h"
#include "nets/router/autoroute.h"
#include "resources/commandcodes.rh"
#include "tests/nets/autoroutefixture.h"
#include "tests/threads/repaintloop.h"

using namespace netfixture;

namespace {

class AutorouteRepaintTest : public AutorouteTest {
protected:
    // Eight parts in two rows, each pin of a part on its own signal with
    // the part across from it, a pre-route to delete, and every pass chosen.
    void MakeBoard() {
        ClearItems();
        const char* names[] = {"A", "B", "C", "D"};
        for (int column = 0; column < 4; column++) {
            std::vector<std::pair<WorldPoint, Cell*>> top, bottom;
            for (int pin = 0; pin < 4; pin++) {
                std::string name = std::string(names[pin]) + std::to_string(column);
                Cell* signal = Signal(name.c_str());
                top.push_back({{0, 0.1 * pin}, signal});
                bottom.push_back({{0.05 * pin, 0}, signal});
            }
            double x = 0.8 * column;
            Part(("U" + std::to_string(column)).c_str(), x, 2.0, top, 0.3);
            Part(("R" + std::to_string(column)).c_str(), x + 0.3, 0.4, bottom, 0.3);
        }
        WithSignal(Line(0, 2.0, 0.1, 1.5, 1), Signal("A0"));
        Choose(0);
    }
    // Runs Net > Auto-route's worker on the board and answers the board
    // after it.
    std::string RouteOnWorker(bool repainted) {
        ResetFrameFake();
        window->Frame = reinterpret_cast<WindowHandle>(0x5150);
        threadtests::RepaintLoop repaints;
        if (repainted) repaints.Start(window);
        EXPECT_EQ(StartWorkerThread(window, AutorouteThread, (1u << 16) + CMD_NET_AUTO_ROUTE), 1);
        EXPECT_TRUE(threadtests::WaitForWorker(window));
        int count = repaints.Stop();
        if (repainted) {
            EXPECT_GT(count, 0) << "the view was repainted during the run";
        }
        window->Frame = nullptr;
        return Text();
    }
};

TEST_F(AutorouteRepaintTest, ARunRepaintedAllAlongRoutesAsARunNobodyWatched) {
    MakeBoard();
    std::string before = Text();
    std::string quiet = RouteOnWorker(false);
    ASSERT_NE(quiet, before) << "the run routes something";
    ASSERT_EQ(UndoStep(window, 0), 1);
    ASSERT_EQ(Text(), before);
    EXPECT_EQ(RouteOnWorker(true), quiet);
    // And the one undo step still gives the board back.
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(AutorouteRepaintTest, ASchematicRunRepaintedAllAlongRoutesAsOneNobodyWatched) {
    MakeSchematicDocument();
    MakeBoard();
    std::string before = Text();
    std::string quiet = RouteOnWorker(false);
    ASSERT_NE(quiet, before);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(RouteOnWorker(true), quiet);
}

}  // namespace
