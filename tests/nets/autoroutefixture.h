// A board or schematic for the autorouter's whole runs: the passes and
// routing layers chosen in the document, the labels of the statistics lines
// a run writes, and header values read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nets/autoroutechoice.h"
#include "nets/router/autoroute.h"
#include "tests/nets/netfixture.h"

namespace netfixture {

class AutorouteTest : public NetTest {
protected:
    void MakeSchematicDocument() {
        MakeSchematic();
        head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorSchematic);
    }
    void Choose(uint32_t passes, std::vector<uint16_t> layers = {1, 2}) {
        ASSERT_EQ(StoreAutoRouteChoice(head, {passes, layers}), 1);
        if (passes == 0) GetHeaderSubCell(head, kHeaderKeyAutoRoute, kAutoRoutePassCell)->a.u = 0;
    }
    // The labels of the statistics lines after the header, in order.
    std::vector<std::string> Labels(int64_t* routed = nullptr) {
        std::vector<std::string> lines;
        int64_t r = AutorouteRun(window, &lines);
        if (routed) *routed = r;
        std::vector<std::string> labels;
        for (size_t i = RouteStatHeader().size(); i < lines.size(); i++) {
            std::string label = lines[i].substr(0, 28);
            label.erase(label.find_last_not_of(' ') + 1);
            labels.push_back(label);
        }
        return labels;
    }
    static double Value(Cell* head, uint16_t key, uint8_t code) {
        return GetCellValue(FindHeaderSubCell(head, key, code));
    }
};

}  // namespace netfixture
