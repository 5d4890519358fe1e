// Fuzz target for the registration fits and the resampling: random point
// pairs and transforms must give finite transforms, and resampling must
// refuse or finish without reading outside the source. The target sizes it
// asks for are kept small here so that a run stays fast; the size limits
// themselves are the unit tests' business.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/cell.h"
#include "pixel/registration.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    double Next() {
        double v = 0;
        if (size >= 8) std::memcpy(&v, data, 8), data += 8, size -= 8;
        return v;
    }
};

bool Finite(const WarpTransform& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Input in{data + 1, size - 1};
    const int pairs = data[0] % 9;
    Cell owner{};
    for (int i = 0; i < pairs; i++) {
        double X = in.Next(), Y = in.Next(), x = in.Next(), y = in.Next();
        // Pairs whose points are not finite are the caller's to refuse.
        if (std::isfinite(X) && std::isfinite(Y) && std::isfinite(x) && std::isfinite(y))
            AddReferencePointPair(&owner, X, Y, x, y);
    }
    WarpTransform t;
    int (*fits[])(WarpTransform*, const Cell*) = {FitTranslation, FitSimilarity, FitAffine, FitWarpTransform};
    for (auto fit : fits) {
        fit(&t, owner.link);
        // Sums of huge coordinates may overflow to infinity; the fit must
        // then have fallen back to a finite one.
        if (!Finite(t)) std::abort();
    }
    FreeChain(owner.link);

    // A transform straight from the input, applied to a small image.
    WarpTransform raw{in.Next(), in.Next(), in.Next(), in.Next(), in.Next(), in.Next(), in.Next(), in.Next()};
    PixelBuffer* source = NewPixelBuffer(8, 6, 4, -32);
    if (!source) return 0;
    source->resolution = 1.0;
    const Extents sourceRect{0, 0, 7, 5};
    Extents target;
    for (const WarpTransform& w : {t, raw}) {
        if (WarpedBounds(&target, sourceRect, w) && std::fabs(target.maxX - target.minX) < 200 &&
            std::fabs(target.maxY - target.minY) < 200) {
            PixelBuffer* out = WarpBuffer(target, sourceRect, w, source);
            if (out) {
                for (int r = 0; r < out->rows; r++)
                    for (int c = 0; c < out->columns * 4; c++)
                        if (c % 4 != 3 && std::isnan(reinterpret_cast<float*>(out->rowTable[r])[c])) std::abort();
                FreePixelBuffer(out);
            }
        }
        AccumulateWarped(source, source, w);
    }
    FreePixelBuffer(source);
    return 0;
}
