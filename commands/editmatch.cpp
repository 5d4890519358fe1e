// Value, signal and colour comparison of the Edit menu's matching modes.
#include "commands/editmatch.h"

#include <cmath>

#include "core/geometry.h"
#include "core/items.h"

namespace {

const double kCompareTolerance[16] = {0.5,  0.05,  0.005, 5e-4,  5e-5,  5e-6,  5e-7,  5e-8,
                                      5e-9, 5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16};

bool Missing(const Cell* cell) { return !cell || IsZeroCell(cell); }

}  // namespace

double CompareTolerance(int precision) { return kCompareTolerance[precision & 0x0F]; }

double ValueUnitFactor(const Cell* cell, const UnitEntry* lengthUnits) {
    if (Missing(cell)) return 1.0;
    int unit = ValueUnit(cell);
    double factor = 1.0;
    // Without a units table, a nibble beyond grads keeps the factor 1.0.
    if (lengthUnits) factor = lengthUnits[unit].factor;
    else if (unit <= kAngleUnitGrads) factor = kAnglePerTurn[unit];
    // A damaged units record must not turn the tolerance into nonsense.
    return std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

int CompareValues(const Cell* a, const Cell* b, const UnitEntry* lengthUnits) {
    bool aMissing = Missing(a), bMissing = Missing(b);
    if (aMissing && bMissing) return 0;
    double va = aMissing ? 0.0 : GetCellValue(a);
    double vb = bMissing ? 0.0 : GetCellValue(b);
    // No tolerance applies when one cell is missing: it equals only an exact 0.0. A missing a
    // against b = 0.2 gives -1.
    if (aMissing || bMissing) return (aMissing ? vb : va) == 0.0 ? 0 : (va >= vb ? 1 : -1);
    // Each precision counts in the cell's display unit; the finer one wins.
    double ta = CompareTolerance(ValuePrecision(a)) / ValueUnitFactor(a, lengthUnits);
    // With 3 decimals, a cell in inches (factor 1) allows 0.0005, and one in millimetres (factor
    // 25.4) 0.0005 / 25.4, about 0.00002 inch. The smaller decides.
    double tb = CompareTolerance(ValuePrecision(b)) / ValueUnitFactor(b, lengthUnits);
    double d = va - vb;
    // A difference equal to the tolerance already counts as different.
    if (std::fabs(d) < std::fmin(ta, tb)) return 0;
    return d >= 0 ? 1 : -1;
}

int CompareSignals(const Cell* a, const Cell* b) {
    bool aMissing = Missing(a), bMissing = Missing(b);
    if (aMissing && bMissing) return 0;
    // Unlike CompareValues, this gives no order, only 0 for the same and 1 for different.
    if (aMissing) return b->b.u != 0;
    if (bMissing) return a->b.u != 0;
    return a->b.u != b->b.u;
}

int CompareColours(const Cell* a, const Cell* b) {
    bool aMissing = Missing(a), bMissing = Missing(b);
    if (aMissing && bMissing) return 0;
    if (aMissing || bMissing) return 1;
    // Only the low 32 bits hold the colour here. A difference above them is ignored.
    return (a->a.u & 0xFFFFFFFFu) != (b->a.u & 0xFFFFFFFFu);
}
