// The build-component wizards regenerate their preview on every accepted
// field change. Goals: a 40 by 40 BGA with mask and paste pads (4,800 pad
// records generated, parsed and previewed) under 30 ms a change; a symbol of
// 256 placed pins under 10 ms.
#include <benchmark/benchmark.h>

#include "components/footprint.h"
#include "components/pintable.h"
#include "components/symbol.h"
#include "core/datafile.h"
#include "core/editwindow.h"

namespace {

EditingWindow* Preview(int kind) {
    EditingWindow* w = NewEditingWindowRecord(kind, 0);
    w->ActiveDataFile = CreateDataFile(w, "Preview", KindAndCode(uint32_t(kind), ('B' << 8) | 'C'));
    return w;
}

void Close(EditingWindow* w) {
    ReleaseCellTree(WindowRing(w));
    FreeEditingWindowRecord(w);
}

void BM_BgaFieldChange(benchmark::State& state) {
    EditingWindow* preview = Preview(kEditorPcb);
    WizardState s{};
    SetPackageDefaults(&s, 1);
    s.preview = preview;
    s.tab = kPackageBga;
    s.parameter[0] = "BGA1600";
    PackageTab& bga = s.package[kPackageBga];
    bga.count[0] = bga.count[1] = 40;
    bga.given[kSlotMask] = bga.given[kSlotPaste] = true;
    for (auto _ : state) benchmark::DoNotOptimize(BuildFootprintText(&s));
    Close(preview);
}
BENCHMARK(BM_BgaFieldChange)->Unit(benchmark::kMillisecond);

void BM_Symbol256Pins(benchmark::State& state) {
    EditingWindow* preview = Preview(kEditorSchematic);
    WizardState s{};
    s.preview = preview;
    s.parameter[0] = "BIG256";
    s.parameter[1] = "U?";
    s.tabHeight = 0, s.bodyHeight = 64, s.width = 32;
    SetPinRowCount(&s, 256);
    const char* sides[] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 256; i++) {
        PinRow& row = s.rows[size_t(i)];
        row.cell[kPinName] = "P" + std::to_string(i + 1);
        row.cell[kPinType] = "Normal";
        row.cell[kPinLocation] = sides[i / 64];
        row.cell[kPinPosition] = std::to_string(i / 64 < 2 ? i % 64 + 1 : i % 64 - 32);
    }
    for (auto _ : state) benchmark::DoNotOptimize(BuildSymbolText(&s));
    Close(preview);
}
BENCHMARK(BM_Symbol256Pins)->Unit(benchmark::kMillisecond);

}  // namespace
