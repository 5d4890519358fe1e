// The Image Processing dialog's editing tabs: see zodarivtabs.h.
#include "zodariv/zodarivtabs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "graphic/grablist.h"
#include "pixel/brushes.h"
#include "pixel/colourtone.h"
#include "pixel/diffusion.h"
#include "pixel/displaystretch.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "pixel/stacking.h"
#include "render/pixelinvalidate.h"
#include "zodariv/colouradjust.h"
#include "zodariv/pixeledit.h"
#include "zodariv/selectionmask.h"

namespace {

// ---- Control values

int32_t IntOfText(const std::string& text) { return int32_t(ReadClampedInt(text.c_str(), INT32_MIN, INT32_MAX)); }
double RealOfText(const std::string& text) { return ReadRealText(text.c_str()); }
std::string RealText(double v, int decimals) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, v, decimals);
    return text;
}
// 1 when the field's text begins with a character above the blank.
bool IsFilled(const std::string& text) { return (unsigned char)text[0] > ' '; }
// Whether the user typed into the edit; asking clears the mark, as a
// handler that acts on the typing clears the edit's modified flag.
bool TakeTyped(ZodArivControls& c, int id) { return c.typed.erase(id) != 0; }
// An id not seen before gets a zeroed record, range 0 to 0. The reference stays valid while other
// bars are added, because a std::map does not move its nodes.
TrackbarValue& Bar(ZodArivControls& c, int id) { return c.trackbars[id]; }
// Moves a trackbar's knob to a typed value. A trackbar holds no position
// beyond its range (the system's control would draw the knob off its
// channel): a value outside it puts the knob at that end.
void FollowTyped(ZodArivControls& c, int bar, int32_t value) {
    TrackbarValue& b = c.trackbars[bar];
    b.position = std::clamp(value, std::min(b.lo, b.hi), std::max(b.lo, b.hi));
}
// Only the range changes; the position stays, even outside the new range, until the caller places
// it.
void SetRange(ZodArivControls& c, int id, int32_t lo, int32_t hi) {
    TrackbarValue& t = Bar(c, id);
    t.lo = lo, t.hi = hi;
}
void Invalidate(ZodArivControls& c, int id) { c.invalidated.insert(id); }
// The clamp comes before the cast so that a huge level cannot overflow the integer. The cast
// truncates towards zero: 10.7 becomes 10 and -2.9 becomes -2.
int32_t Whole(double v) { return int32_t(std::fmax(std::fmin(v, 2e9), -2e9)); }

bool CrossHairOn(const ZodArivState* s) { return s->window && s->window->CrossHairState != 0; }

// ---- Ids

// The Histogram tab's level controls by channel: high trackbar h, its
// histogram h + 1, low trackbar h + 2, low edit h + 3, high edit h + 6. The
// edits' texts are the channel's LevelEdits (LevelEditsOf).
struct LevelChannel {
    int high;     // high trackbar
    int levels;   // index into DisplayLevels
};
constexpr LevelChannel kLevelChannels[] = {{ZODARIV_RED_HIGH_BAR, kLevelsRed},
                                           {ZODARIV_GREEN_HIGH_BAR, kLevelsGreen},
                                           {ZODARIV_BLUE_HIGH_BAR, kLevelsBlue},
                                           {ZODARIV_GREY_HIGH_BAR, kLevelsLuminance},
                                           {ZODARIV_FILTER_HIGH_BAR, kLevelsLuminance}};
constexpr int kLevelTrackbars[] = {ZODARIV_RED_HIGH_BAR,  ZODARIV_RED_LOW_BAR,   ZODARIV_GREEN_HIGH_BAR,
                                   ZODARIV_GREEN_LOW_BAR, ZODARIV_BLUE_HIGH_BAR, ZODARIV_BLUE_LOW_BAR,
                                   ZODARIV_GREY_HIGH_BAR, ZODARIV_GREY_LOW_BAR,  ZODARIV_FILTER_HIGH_BAR,
                                   ZODARIV_FILTER_LOW_BAR};
constexpr int kHistogramControls[] = {ZODARIV_RED_HISTOGRAM, ZODARIV_GREEN_HISTOGRAM, ZODARIV_BLUE_HISTOGRAM,
                                      ZODARIV_GREY_HISTOGRAM, ZODARIV_FILTER_HISTOGRAM};
// Colour curve edit, its trackbar, its levels; its text is
// HistogramTabFields.curves[curve].
struct CurveChannel {
    int edit, bar, levels, curve;
};
constexpr CurveChannel kCurveChannels[] = {{ZODARIV_RED_CURVE, ZODARIV_RED_CURVE_BAR, kLevelsRed, 0},
                                           {ZODARIV_GREEN_CURVE, ZODARIV_GREEN_CURVE_BAR, kLevelsGreen, 1},
                                           {ZODARIV_BLUE_CURVE, ZODARIV_BLUE_CURVE_BAR, kLevelsBlue, 2}};

// The level edits of a channel of kLevelChannels: the Histogram tab's four,
// then the Filters tab's.
LevelEdits& LevelEditsOf(ZodArivControls& c, const LevelChannel& ch) {
    // The index comes from the address, so ch must be an element of kLevelChannels itself. Loops
    // over the table therefore bind by reference; a copy would give a meaningless index.
    const size_t k = size_t(&ch - kLevelChannels);
    return k < 4 ? c.histogram.levels[k] : c.filters.levels;
}

// The low bar lies two ids above the high one. isHigh is written only on a match, so callers must
// test the returned pointer before they read it.
const LevelChannel* ChannelOfBar(int id, bool* isHigh) {
    for (const LevelChannel& ch : kLevelChannels) {
        if (id == ch.high) return *isHigh = true, &ch;
        if (id == ch.high + 2) return *isHigh = false, &ch;
    }
    return nullptr;
}

// ---- Undo pairs

// Arms the pair the way the arithmetic, the clone brush and the Editor's
// tools do: a pair not yet armed drops what the alternate image held;
// then a missing alternate image is made from the current one.
void ArmPairWithCopy(ZodArivState* s, Cell* item, int pair) {
    ZodArivControls& c = s->controls;
    // A pair that is already armed keeps its alternate image, so several strokes in a row are
    // taken back together, to the image before the first of them. An idle or undone pair starts
    // afresh, which gives up what could have been made again.
    if (c.undoPairs[pair] != kUndoPairArmed) {
        c.undoPairs[pair] = kUndoPairArmed;
        AlternateImageSlot(item, kSlotDelete);
    }
    if (!AlternateImageSlot(item, kSlotOwn)) {
        AlternateImageSlot(item, kSlotNew);
    }
    c.undoPairsEnabled[pair] = true;
}

// ---- Level window and level refresh

void PlaceLevelTrackbars(ZodArivState* s, const PixelBuffer* image, int32_t lo, int32_t hi, bool withFilters) {
    ZodArivControls& c = s->controls;
    for (const LevelChannel& ch : kLevelChannels) {
        // Callers pass false to leave the range and knobs of the Filters tab as they are.
        if (!withFilters && ch.high == ZODARIV_FILTER_HIGH_BAR) continue;
        const DisplayLevels& l = image->levels[ch.levels];
        SetRange(c, ch.high, lo, hi);
        SetRange(c, ch.high + 2, lo, hi);
        // The knobs take the levels without a clamp to the range, unlike FollowTyped: scrolling
        // the window moves the range and leaves the levels alone, so a level can lie outside it.
        Bar(c, ch.high).position = Whole(l.high);
        Bar(c, ch.high + 2).position = Whole(l.low);
    }
}

void InvalidateHistograms(ZodArivControls& c) {
    for (int id : kHistogramControls) Invalidate(c, id);
}

// A curve is shown on its bar as -10 times its gamma, so -1.5 puts the knob at 15. The typed marks
// are cleared because the texts now come from the image; a mark left over would make the next
// change notice look like the user's typing.
void ShowCurves(ZodArivControls& c, const PixelBuffer* image) {
    for (const CurveChannel& ch : kCurveChannels) {
        c.histogram.curves[ch.curve] = RealText(image->levels[ch.levels].gamma, 4);
        c.typed.erase(ch.edit);
        Bar(c, ch.bar).position = Whole(-10.0 * image->levels[ch.levels].gamma);
    }
    const float lum = image->levels[kLevelsLuminance].gamma;
    c.histogram.luminanceCurve = c.histogram.greyCurve = RealText(lum, 4);
    c.typed.erase(ZODARIV_LUM_CURVE), c.typed.erase(ZODARIV_GREY_CURVE);
    Bar(c, ZODARIV_LUM_CURVE_BAR).position = Bar(c, ZODARIV_GREY_CURVE_BAR).position = Whole(-10.0 * lum);
}

void ShowLevelEdits(ZodArivControls& c, const PixelBuffer* image, bool withFilters) {
    for (const LevelChannel& ch : kLevelChannels) {
        if (!withFilters && ch.high == ZODARIV_FILTER_HIGH_BAR) continue;
        LevelEdits& edits = LevelEditsOf(c, ch);
        edits.low = std::to_string(Whole(image->levels[ch.levels].low));
        edits.high = std::to_string(Whole(image->levels[ch.levels].high));
    }
}

void Repaint(ZodArivState* s, Cell* item) {
    if (s->window) InvalidatePixelArray(s->window, item);
}

// ---- Filters tab

void OnFilterParameter(ZodArivState* s, Cell* item);

// Runs the chosen filter unless its settings equal those of the last run. The filter works on the
// item as a whole, and the cache in the state only remembers which settings its present result
// belongs to. The Compute button, the saturation filter and a live move of the effect all end
// here.
int ComputeFilter(ZodArivState* s) {
    ZodArivControls& c = s->controls;
    FiltersTabFields& f = c.filters;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || RefusedReadOnly(s->window, item)) return 0;
    // The four pairs share the item's one alternate image, so an undo step of another tab has to
    // be given up before the filter uses the slot.
    for (int pair : {kPairCloning, kPairColors, kPairEditor}) ResetUndoPair(s, item, pair);
    // After an Un-Do the current image is the unfiltered one and the alternate the filtered one.
    // Dropping the alternate makes the filter start from what is shown, and clearing the cache
    // makes it run even with the same settings.
    if (c.undoPairs[kPairFilters] == kUndoPairUndone) {
        c.undoPairs[kPairFilters] = kUndoPairIdle;
        c.undoPairsEnabled[kPairFilters] = false;
        AlternateImageSlot(item, kSlotDelete);
        ClearFilterCache(s);
    }
    const double radius = RealOfText(f.radius), effect = RealOfText(f.effect) / 100;
    const int region = FilterRegionMode(f);
    // One filter runs at a time; if several boxes were set, luminance would come before
    // chrominance, and chrominance before saturation.
    const FilterMode mode = f.luminance     ? kFilterLuminanceSharpness
                            : f.chrominance ? kFilterChrominanceSharpness
                            : f.saturation  ? kFilterSaturation
                                            : kFilterNone;
    const DisplayLevels& lum = image->levels[kLevelsLuminance];
    const int32_t low = Whole(lum.low), high = Whole(lum.high);
    // The levels are compared as whole numbers, the form in which the edits show them, while the
    // filters receive the exact floats.
    if (mode != s->filterMode || radius != s->filterRadius || effect != s->filterEffect || region != s->filterRegion ||
        low != s->filterLowLevel || high != s->filterHighLevel) {
        s->filterMode = mode, s->filterRadius = radius, s->filterEffect = effect, s->filterRegion = region;
        s->filterLowLevel = low, s->filterHighLevel = high;
        switch (mode) {
        case kFilterLuminanceSharpness: DiffuseLuminance(item, radius, effect, lum.low, lum.high, region); break;
        case kFilterChrominanceSharpness: DiffuseChrominance(item, radius, effect, lum.low, lum.high, region); break;
        case kFilterSaturation: AdjustSaturation(item, radius, effect, lum.low, lum.high, region); break;
        case kFilterNone: break;
        }
        Repaint(s, item);
    }
    // The pair is armed even when the settings matched and no filter ran.
    c.undoPairs[kPairFilters] = kUndoPairArmed;
    c.undoPairsEnabled[kPairFilters] = true;
    // A cleared flag also tells OnEffectChanged that the radius has been computed, so later moves
    // of the effect can run live.
    f.computeEnabled = false;
    return 1;
}

// Follows a changed level, region, radius or effect. Luminance and chrominance only light the
// Compute button and wait for it, while saturation is computed at once. The item may be null.
void OnFilterParameter(ZodArivState* s, Cell* item) {
    if (PixelBuffer* alternate = item ? AlternateImageSlot(item, kSlotOwn) : nullptr) alternate->state = 0;
    FiltersTabFields& f = s->controls.filters;
    if (f.luminance || f.chrominance) f.computeEnabled = true;
    else if (f.saturation) ComputeFilter(s);
}

// The effect moved: live once the luminance filter was computed for the
// current radius, else a new setting.
void OnEffectChanged(ZodArivState* s, Cell* item) {
    const FiltersTabFields& f = s->controls.filters;
    // ComputeFilter clears computeEnabled and a new radius sets it again, so a cleared flag means
    // that the result shown belongs to the present radius.
    if (f.luminance && !f.computeEnabled) ComputeFilter(s);
    else OnFilterParameter(s, item);
}

int ArithmeticCompute(ZodArivState* s) {
    FiltersTabFields& f = s->controls.filters;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || RefusedReadOnly(s->window, item)) return 0;
    for (int pair : {kPairCloning, kPairEditor}) ResetUndoPair(s, item, pair);
    ArmPairWithCopy(s, item, kPairFilters);
    // Fetched again after arming, which works on the item's image slots; the arithmetic must go to
    // the current image.
    image = GetCurrentImage(item);
    // The first 32 characters are taken and the edit is emptied at once, so each operand serves
    // for one computation.
    const std::string text = f.operand.substr(0, 32);
    f.operand.clear();
    bool ran = false;
    if (!text.empty() && (unsigned char)text[0] > ' ') {
        const double v = ReadRealText(text.c_str());
        ran = true;
        // Adding or multiplying by zero is not run. With a zero operand the tests go on to the
        // clip boxes, where zero is a usable limit.
        if (f.add && v != 0) AddConstant(image, v);
        else if (f.multiply && v != 0) MultiplyConstant(image, v);
        else if (f.clipBelow) ClipBelow(image, v);
        else if (f.clipAbove) ClipAbove(image, v);
        else ran = false;
    }
    // The boxes and the row go back to their resting state whether or not anything ran, so the
    // next computation starts with a new choice of operation.
    f.add = f.multiply = f.clipBelow = f.clipAbove = false;
    f.operandEnabled = f.arithmeticComputeEnabled = false;
    if (ran) {
        Repaint(s, item);
        UpdateZodArivTabs(s);
    }
    return 1;
}

int FiltersCommand(ZodArivState* s, int id, int notice) {
    ZodArivControls& c = s->controls;
    FiltersTabFields& f = c.filters;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    switch (id) {
    case ZODARIV_FILTER_LOW:
    case ZODARIV_FILTER_HIGH: {   // luminance low and high edits
        if (!image) return 0;
        DisplayLevels& lum = image->levels[kLevelsLuminance];
        float& level = id == ZODARIV_FILTER_LOW ? lum.low : lum.high;
        const int32_t v = IntOfText(id == ZODARIV_FILTER_LOW ? f.levels.low : f.levels.high);
        // The edit shows the level truncated, so a text that matches is taken as unchanged.
        // Without this test a notice for the text "10" would turn a level of 10.7 into 10.
        if (v == Whole(level)) return 1;
        level = float(v);
        Invalidate(c, ZODARIV_FILTER_HISTOGRAM);
        Bar(c, id == ZODARIV_FILTER_LOW ? ZODARIV_FILTER_LOW_BAR : ZODARIV_FILTER_HIGH_BAR).position = v;
        OnFilterParameter(s, item);
        return 1;
    }
    case ZODARIV_FILTER_DIM:
    case ZODARIV_FILTER_MEDIUM:
    case ZODARIV_FILTER_BRIGHT:
        if (!image) return 0;
        Invalidate(c, ZODARIV_FILTER_HISTOGRAM);
        OnFilterParameter(s, item);
        return 1;
    case ZODARIV_FILTER_RADIUS:
        FollowTyped(c, ZODARIV_FILTER_RADIUS_BAR, IntOfText(f.radius));
        // A typed radius waits for the Compute button, whichever filter is chosen; the effect goes
        // through OnEffectChanged instead and may run live.
        f.computeEnabled = true;
        return 1;
    case ZODARIV_FILTER_EFFECT:
        FollowTyped(c, ZODARIV_FILTER_EFFECT_BAR, IntOfText(f.effect));
        OnEffectChanged(s, item);
        return 1;
    case ZODARIV_FILTER_LUMINANCE:
    case ZODARIV_FILTER_CHROMINANCE:
    case ZODARIV_FILTER_SATURATION:
        // Choosing a filter computes nothing; the next change of a parameter does that or lights
        // the Compute button again.
        f.computeEnabled = false;
        f.radiusEnabled = id != ZODARIV_FILTER_SATURATION;
        return 1;
    case ZODARIV_FILTER_COMPUTE: return image ? ComputeFilter(s) : 0;
    case ZODARIV_ARITHMETIC_ADD:
    case ZODARIV_ARITHMETIC_MULTIPLY:
    case ZODARIV_ARITHMETIC_CLIP_BELOW:
    case ZODARIV_ARITHMETIC_CLIP_ABOVE: f.operandEnabled = true; return 1;
    case ZODARIV_ARITHMETIC_OPERAND:
        // Only typing by the user enables the button. ArithmeticCompute empties this edit itself,
        // and that change must not light the button again.
        if (notice == kNoticeChanged && TakeTyped(c, ZODARIV_ARITHMETIC_OPERAND)) f.arithmeticComputeEnabled = true;
        return 1;
    case ZODARIV_ARITHMETIC_COMPUTE: return ArithmeticCompute(s);
    default: return -1;
    }
}

// ---- Level trackbars (Histogram and Filters tabs)

// The 16-level gap: the other level is pushed, within the trackbar's range.
int MoveLevelTrackbar(ZodArivState* s, int id, int position) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    bool isHigh = false;
    const LevelChannel* ch = ChannelOfBar(id, &isHigh);
    if (!image || !ch) return 0;
    const bool filters = ch->high == ZODARIV_FILTER_HIGH_BAR;
    if (!filters) c.histogram.applyEnabled = true;
    DisplayLevels& l = image->levels[ch->levels];
    LevelEdits& edits = LevelEditsOf(c, *ch);
    const TrackbarValue range = Bar(c, id);
    int32_t P = position;
    bool changed = false;
    if (isHigh) {
        // Example: the high knob goes to 100 while the low level is 95. The low level is pushed to
        // 84; if the range starts at 90 it stops there, and the high level is held at 106 to keep
        // the gap of 16.
        if (P - 16 < l.low) {
            l.low = float(P - 16);
            if (l.low < range.lo) l.low = float(range.lo), P = range.lo + 16;
            Bar(c, ch->high + 2).position = Whole(l.low);
            edits.low = std::to_string(Whole(l.low));
            changed = true;
        }
        if (l.high != P) {
            l.high = float(P);
            edits.high = std::to_string(P);
            changed = true;
        }
    } else {
        // The same from the other side: the low knob at 250 in a range of 0 to 256 pushes the high
        // level to 266, which is cut to 256, and the low level ends at 240.
        if (l.high < P + 16) {
            l.high = float(P + 16);
            if (range.hi < l.high) l.high = float(range.hi), P = range.hi - 16;
            Bar(c, ch->high).position = Whole(l.high);
            edits.high = std::to_string(Whole(l.high));
            changed = true;
        }
        if (l.low != P) {
            l.low = float(P);
            edits.low = std::to_string(P);
            changed = true;
        }
    }
    // The knob is put at the corrected position, which can differ from the one the user dragged it
    // to.
    Bar(c, id).position = P;
    // A move that changes no level ends here, which saves the repaint and, on the Filters tab, a
    // new filter run.
    if (!changed) return 0;
    Repaint(s, item);
    Invalidate(c, ch->high + 1);
    if (filters) OnFilterParameter(s, item);
    return 0;
}

// The lower and upper limit scroll bars move or zoom the window that all
// level trackbars share; the levels stay.
int ScrollLevelWindow(ZodArivState* s, int id, int code) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image) return 0;
    c.histogram.applyEnabled = true;
    // The green high bar is read for all of them, as a scroll gives every level trackbar the same
    // range.
    int32_t lo = Bar(c, ZODARIV_GREEN_HIGH_BAR).lo, hi = Bar(c, ZODARIV_GREEN_HIGH_BAR).hi, span = hi - lo;
    const bool lower = id == ZODARIV_LOWER_LIMIT || id == ZODARIV_GREY_LOWER_LIMIT || id == ZODARIV_FILTER_LOWER_LIMIT;
    // Only single line steps count; other scroll codes, such as a dragged knob, leave the window
    // alone.
    if (code != kScrollLineLeft && code != kScrollLineRight) return 0;
    // The lower limit shifts the window by an eighth of its span and keeps its width: 0 to 4096
    // goes one step right to 512 to 4608. The tests look at the start before the step, so the last
    // step may pass the bound.
    if (lower && code == kScrollLineLeft) {
        if (lo >= -32767) lo -= span / 8;
        else ErrorBeep();
    } else if (lower) {
        if (lo < 32768) lo += span / 8;
        else ErrorBeep();
    } else if (code == kScrollLineLeft) {
        // The upper limit zooms with lo held: the span halves down to 256 or doubles up to 65536,
        // and a step beyond either end beeps. As the span stays a power of two, the eighths stay
        // whole.
        if (span >= 512) span >>= 1;
        else ErrorBeep();
    } else {
        if (span < 65536) span *= 2;
        else ErrorBeep();
    }
    hi = lo + span;
    PlaceLevelTrackbars(s, image, lo, hi, true);
    InvalidateHistograms(c);
    return 0;
}

// ---- Histogram tab

void CurveChanged(ZodArivState* s, Cell* item) {
    Repaint(s, item);
    s->controls.histogram.applyEnabled = true;
}

// A colour curve set alone; the luminance curve follows as their mean.
void SetColourCurve(ZodArivState* s, Cell* item, PixelBuffer* image, const CurveChannel& ch, double v) {
    ZodArivControls& c = s->controls;
    image->levels[ch.levels].gamma = float(v);
    // Gammas of -1, -1 and -4 give a luminance curve of -2. The sum is taken in double so that
    // rounding happens once, on storing.
    const double mean = (double(image->levels[kLevelsRed].gamma) + image->levels[kLevelsGreen].gamma +
                         image->levels[kLevelsBlue].gamma) / 3;
    image->levels[kLevelsLuminance].gamma = float(mean);
    c.histogram.curves[ch.curve] = RealText(v, 4), c.typed.erase(ch.edit);
    c.histogram.luminanceCurve = RealText(mean, 4), c.typed.erase(ZODARIV_LUM_CURVE);
    Bar(c, ch.bar).position = Whole(-10 * v);
    Bar(c, ZODARIV_LUM_CURVE_BAR).position = Whole(-10 * mean);
    // Relies on the resource ids: the control to redraw lies six below the curve's edit, so
    // renumbering must keep that distance.
    Invalidate(c, ch.edit - 6);
    CurveChanged(s, item);
}

// The luminance curve set: each colour curve moves by the same amount.
void SetLuminanceCurve(ZodArivState* s, Cell* item, PixelBuffer* image, double v) {
    ZodArivControls& c = s->controls;
    // Taken before the luminance gamma is overwritten. Moving it from -1 to -1.5 gives a delta of
    // -0.5, and a red curve of -0.8 becomes -1.3; the differences between the colours are kept.
    const double delta = v - image->levels[kLevelsLuminance].gamma;
    image->levels[kLevelsLuminance].gamma = float(v);
    for (const CurveChannel& ch : kCurveChannels) image->levels[ch.levels].gamma = float(image->levels[ch.levels].gamma + delta);
    ShowCurves(c, image);
    for (int id : {ZODARIV_RED_HISTOGRAM, ZODARIV_GREEN_HISTOGRAM, ZODARIV_BLUE_HISTOGRAM}) Invalidate(c, id);
    CurveChanged(s, item);
}

void SetGreyCurve(ZodArivState* s, Cell* item, PixelBuffer* image, double v) {
    ZodArivControls& c = s->controls;
    // A grey image has one curve, so all its level records get the same gamma. The edit's text is
    // left alone, because this also runs while the user types in it; CurveTrackbar writes the text
    // itself.
    for (DisplayLevels& l : image->levels) l.gamma = float(v);
    Bar(c, ZODARIV_GREY_CURVE_BAR).position = Whole(-10 * v);
    Invalidate(c, ZODARIV_GREY_HISTOGRAM);
    CurveChanged(s, item);
}

int Normalize(ZodArivState* s) {
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    // Works on four-channel float images only; grey images have their own button, handled in
    // HistogramCommand.
    if (!image || image->channels != 4 || image->bits != -32) return 0;
    s->controls.histogram.applyEnabled = true;
    const std::string& name = s->controls.name;
    // The name as shown in the General tab decides, without regard to case. At least five
    // characters are needed, so a bare ".fit" does not count while "a.fit" does.
    const bool astro = name.size() >= 5 && strcasecmp(name.c_str() + name.size() - 4, ".FIT") == 0;
    ComputeDisplayLevels(image, astro ? -1 : 0);
    const double curve = astro ? -5.0 / 3 : -1.0 / 3;
    // All the level records get the same curve, so the luminance curve equals the mean of the
    // three colours, as SetColourCurve keeps it.
    for (DisplayLevels& l : image->levels) l.gamma = float(curve);
    RefreshHistogramLevels(s, image);
    return 1;
}

int HistogramApply(ZodArivState* s) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || RefusedReadOnly(s->window, item)) return 0;
    AlternateImageSlot(item, kSlotDelete);
    // The alternate image has just been dropped, so no tab may go on offering to undo with it.
    // Resetting the Filters pair clears its cache as well.
    for (int pair = 0; pair < 4; pair++) ResetUndoPair(s, item, pair);
    BalanceColourLevels(image);
    if (c.histogram.flatten) {
        ApplyDisplayCurve(image);
        c.histogram.flatten = false;
    }
    // Null when the state has no item of its own or no image; the second refresh is then skipped.
    image = UpdateZodArivTabs(s);
    c.histogram.applyEnabled = false;
    if (image) RefreshHistogramLevels(s, image);
    return 1;
}

int HistogramCommand(ZodArivState* s, int id, int notice) {
    ZodArivControls& c = s->controls;
    HistogramTabFields& f = c.histogram;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    // Goes through the level edits first, whose ids are computed from the channel's high bar (low
    // edit + 3, high edit + 6) and so cannot be cases of the switch. The Filters tab's channel is
    // skipped because FiltersCommand handles its edits.
    for (const LevelChannel& ch : kLevelChannels) {
        if (ch.high == ZODARIV_FILTER_HIGH_BAR || (id != ch.high + 3 && id != ch.high + 6)) continue;
        if (!image) return 0;
        const bool low = id == ch.high + 3;
        float& level = low ? image->levels[ch.levels].low : image->levels[ch.levels].high;
        const LevelEdits& edits = LevelEditsOf(c, ch);
        const int32_t v = IntOfText(low ? edits.low : edits.high);
        // Compared as whole numbers, so showing a level in its edit does not cut off the level's
        // fraction.
        if (v != Whole(level)) {
            level = float(v);
            Repaint(s, item);
            Invalidate(c, ch.high + 1);
            f.applyEnabled = true;
        }
        return 1;
    }
    for (const CurveChannel& ch : kCurveChannels) {
        if (id != ch.edit) continue;
        // Only text typed by the user is taken. The program writes these edits too, with four
        // decimals, and reading such a text back would round the curve.
        if (!image || !TakeTyped(c, id)) return 0;
        const double v = RealOfText(f.curves[ch.curve]);
        // The gamma is stored as a float and v is a double, so a small difference is allowed for;
        // an exact comparison would see a change in almost any fraction.
        if (std::fabs(v - image->levels[ch.levels].gamma) >= 0.00001) SetColourCurve(s, item, image, ch, v);
        return 1;
    }
    switch (id) {
    case ZODARIV_LUM_CURVE: {
        if (!image || !TakeTyped(c, id)) return 0;
        const double v = RealOfText(f.luminanceCurve);
        if (std::fabs(v - image->levels[kLevelsLuminance].gamma) >= 0.00001) SetLuminanceCurve(s, item, image, v);
        return 1;
    }
    case ZODARIV_GREY_CURVE: {
        if (!image) return 0;
        const double v = RealOfText(f.greyCurve);
        if (std::fabs(image->levels[kLevelsLuminance].gamma - v) >= 0.00001) SetGreyCurve(s, item, image, v);
        return 1;
    }
    case ZODARIV_NORMALIZE: return Normalize(s);
    case ZODARIV_GREY_NORMALIZE:   // the grey group's "Normalize": a float grey image's levels fitted to its finite
                                   // samples
        if (!image || image->channels != 1 || !FitFloatDisplayLevels(image)) return 0;
        f.applyEnabled = true;
        RefreshHistogramLevels(s, image);
        return 1;
    case ZODARIV_HISTOGRAM_APPLY: return HistogramApply(s);
    case ZODARIV_FLATTEN:
        if (!f.flatten || !image) return 0;
        // Flattening needs a curve: one gamma other than zero is enough to enable Apply. With all
        // of them zero the box is cleared again with a beep.
        for (const DisplayLevels& l : image->levels)
            if (l.gamma != 0) {
                f.applyEnabled = true;
                return 0;
            }
        ErrorBeep();
        f.flatten = false;
        return 0;
    default: (void)notice; return -1;
    }
}

int CurveTrackbar(ZodArivState* s, int id, int position) {
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image) return 0;
    // The bar counts tenths with the sign turned round: position 15 is a gamma of -1.5.
    const double v = position / -10.0;
    for (const CurveChannel& ch : kCurveChannels)
        if (id == ch.bar) {
            if (std::fabs(v - image->levels[ch.levels].gamma) >= 0.00001) SetColourCurve(s, item, image, ch, v);
            return 0;
        }
    if (id == ZODARIV_LUM_CURVE_BAR) {
        if (std::fabs(v - image->levels[kLevelsLuminance].gamma) >= 0.00001) SetLuminanceCurve(s, item, image, v);
    } else if (id == ZODARIV_GREY_CURVE_BAR) {
        s->controls.histogram.applyEnabled = true;
        if (std::fabs(image->levels[kLevelsLuminance].gamma - v) >= 0.00001) {
            // Written here because SetGreyCurve leaves the edit's text to its caller.
            s->controls.histogram.greyCurve = RealText(v, 4);
            s->controls.typed.erase(ZODARIV_GREY_CURVE);
            SetGreyCurve(s, item, image, v);
        }
    }
    return 0;
}

// The corrections of a Shift or Alt drag rewrite samples: they keep the
// image as it was in the alternate slot under the Filters pair, as the
// arithmetic does, and run on float images only.
bool PrepareSampleDrag(ZodArivState* s, Cell* item, PixelBuffer* image) {
    if (image->bits != -32 || (image->channels != 1 && image->channels != 4)) {
        ErrorBeep();
        return false;
    }
    if (RefusedReadOnly(s->window, item)) return false;
    for (int pair : {kPairCloning, kPairColors, kPairEditor}) ResetUndoPair(s, item, pair);
    ArmPairWithCopy(s, item, kPairFilters);
    return true;
}

// Only valid for images with bits -32, whose rows hold floats; HistogramDrag calls
// PrepareSampleDrag first, which refuses the others.
float* FloatRow(PixelBuffer* image, int row) { return reinterpret_cast<float*>(image->rowTable[row]); }

// Turns a drag on the view into changes of the image. K, the held keys and buttons, chooses
// between moving the levels, which leaves the samples alone, and correcting the samples
// themselves, which first arms the Filters pair. Grey and colour images read K differently.
int HistogramDrag(ZodArivState* s, int dxScreen, int dyScreen, int K) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || K == 0 || !CrossHairOn(s)) return 0;
    c.histogram.applyEnabled = true;
    // Screen rows grow downwards; with the sign turned round, a drag upwards is positive.
    const double dx = dxScreen, dy = -dyScreen;
    const int W = image->columns, H = image->rows;
    const bool grey = IsGreyImage(image);
    // u falls from 1 at the left edge through 0 in the middle to almost -1 at the right: with W =
    // 100, column 0 gives 1, column 50 gives 0 and column 99 gives -0.98. v does the same from top
    // to bottom.
    auto u = [&](int col) { return double(W - 2 * col) / W; };
    auto v = [&](int row) { return double(H - 2 * row) / H; };
    if (!grey) {
        if (K & kKeyAlt) {
            if (!PrepareSampleDrag(s, item, image)) return 0;
            image = GetCurrentImage(item);
            const int buttons = K & (kKeyLeft | kKeyRight | kKeyMiddle);
            // The left button alone takes red, the right alone blue, and both together or the
            // middle alone green. Shift and Ctrl are added to the value as flags, so the flag bits
            // must stay apart from the channel bits.
            const int channels = buttons == kKeyLeft ? kFlattenRed : buttons == kKeyRight ? kFlattenBlue
                               : buttons == (kKeyLeft | kKeyRight) || buttons == kKeyMiddle ? kFlattenGreen : 7;
            FlattenImage(image, -dx / (2 * W), dy / (2 * H),
                         channels + (K & kKeyShift ? kFlattenAdditive : 0) + (K & kKeyCtrl ? kFlattenQuadratic : 0));
        } else if (K & kKeyShift) {
            int parts = 0;   // bits: 1 blue, 2 green, 4 red
            if (K == 4) parts = 7;
            else if (K == 5) parts = 4;
            else if (K == 6) parts = 1;
            else if (K == 7 || K == 0x14) parts = 2;
            if (parts) {
                if (!PrepareSampleDrag(s, item, image)) return 0;
                image = GetCurrentImage(item);
                for (int r = 0; r < H; r++) {
                    float* row = FloatRow(image, r);
                    for (int col = 0; col < W; col++) {
                        // A plane tilted about the centre: with dy = 40 and dx = 0 the top row
                        // gains 10, the middle row nothing, and the bottom row loses almost 10.
                        // The fourth sample of each pixel is not touched.
                        const float add = float(dy / 4 * v(r) - dx / 4 * u(col));
                        for (int k = 0; k < 3; k++)
                            if (parts & 1 << k) row[4 * col + k] += add;
                    }
                }
                // ExportPixelArray sets 255 once the image is written; zero takes that mark off,
                // as the samples have changed since.
                image->state = 0;
            }
        } else {
            // The zoom falls back to 1 without a window or a positive zoom, so the divisions below
            // stay defined.
            const double res = image->resolution, z = s->window && s->window->Zoom > 0 ? s->window->Zoom : 1;
            const struct {
                int levels, bar;
                LevelEdits& edits;
                bool moves;
            } chans[] = {{kLevelsRed, ZODARIV_RED_HIGH_BAR, c.histogram.levels[0], K == 1 || K == 8},
                         {kLevelsBlue, ZODARIV_BLUE_HIGH_BAR, c.histogram.levels[2], K == 2 || K == 8},
                         {kLevelsGreen, ZODARIV_GREEN_HIGH_BAR, c.histogram.levels[1], K == 3 || K == 8 || K == 0x10}};
            for (const auto& ch : chans) {
                if (!ch.moves) continue;
                DisplayLevels& l = image->levels[ch.levels];
                // A pixel of drag moves the high level by at least 10 and the low level by at
                // least 1, so a narrow level range can still be opened by dragging.
                const double stepH = std::fmax(10, (double(l.high) - l.low) * 0.001 / (res * z));
                const double stepL = std::fmax(1, res / z);
                l.low = float(l.low - dy * stepL);
                // The low level stops 16 below the high one, then the high level stops 16 above
                // the new low one, so the pair cannot cross. MoveLevelTrackbar keeps the same gap.
                if (l.low > l.high - 16) l.low = l.high - 16;
                l.high = float(l.high - dx * stepH);
                if (l.high < l.low + 16) l.high = l.low + 16;
                ch.edits.low = std::to_string(Whole(l.low));
                ch.edits.high = std::to_string(Whole(l.high));
                Bar(c, ch.bar).position = Whole(l.high);
                Bar(c, ch.bar + 2).position = Whole(l.low);
            }
        }
    } else if (K == 1 || K == 8) {
        DisplayLevels& l = image->levels[kLevelsLuminance];
        // The distance is taken before either level moves, so both steps use the same scale: with
        // D = 1000 and H = 400, a drag of 40 pixels up lowers the low level by 100.
        const double D = double(l.high) - l.low;
        l.low = float(l.low - dy * D / H);
        if (l.low > l.high - 16) l.low = l.high - 16;
        l.high = float(l.high - dx * D / W);
        if (l.high < l.low + 16) l.high = l.low + 16;
        c.histogram.levels[3].low = std::to_string(Whole(l.low));
        c.histogram.levels[3].high = std::to_string(Whole(l.high));
        Bar(c, ZODARIV_GREY_LOW_BAR).position = Whole(l.low);
        Bar(c, ZODARIV_GREY_HIGH_BAR).position = Whole(l.high);
    } else if (K == 4 || K == 0x20 || K == 0x24 || K == 0x28 || K == 0x2C) {
        if (!PrepareSampleDrag(s, item, image)) return 0;
        image = GetCurrentImage(item);
        for (int r = 0; r < H; r++) {
            float* row = FloatRow(image, r);
            const double vr = v(r);
            for (int col = 0; col < W; col++) {
                const double uc = u(col);
                float& x = row[col];
                // Cases 4, 0x24 and 0x2C add an amount that depends on the place alone; 0x20 and
                // 0x28 scale the sample by its own value. The terms are linear, cubic or square in
                // the distance from the centre. For 0x28 with dy = 40 and H = 400, the top row
                // gains 40 / 800, or 5 percent, from the vertical part.
                switch (K) {
                case 4: x = float(x + dy / 4 * vr - dx / 4 * uc); break;
                case 0x20: x = float(x + x * (std::fabs(vr * vr * vr) * dy / (2 * H) + std::fabs(uc * uc * uc) * dx / (2 * W))); break;
                case 0x24: x = float(x + vr * vr * vr * dy / 4 + uc * uc * uc * dx / 4); break;
                case 0x28: x = float(x + x * (vr * vr * dy / (2 * H) + uc * uc * dx / (2 * W))); break;
                default: x = float(x + vr * vr * dy / 4 + uc * uc * dx / 4); break;
                }
            }
        }
        image->state = 0;
    }
    Repaint(s, item);
    return 1;
}

// ---- Cloning tab

Cell* FirstNode(ZodArivState* s) {
    // The grab list is a ring whose head lies in the window itself, so coming back to the head
    // means that the list is empty or at its end. FirstNode and NodeAfter turn that into null.
    if (!s->window) return nullptr;
    Cell* head = &s->window->GrabList;
    Cell* first = NextMember(head);
    return first == head ? nullptr : first;
}
Cell* NodeAfter(ZodArivState* s, Cell* node) {
    // Null is passed through, so calls can be chained along a list that may be too short.
    if (!node) return nullptr;
    Cell* next = NextMember(node);
    return next == &s->window->GrabList ? nullptr : next;
}
// The low four bits of the tag hold the kind of node. The bits above carry flags that
// CloneCursorMoved switches, so they must be masked off here.
bool IsPad(const Cell* node) { return node && (node->tag & 15) == kItemPad; }
bool IsLine(const Cell* node) { return node && (node->tag & 15) == kItemLine; }

Cell* AppendPadMarker(EditingWindow* window, double x, double y, double size, double hole, bool withHole, int padType) {
    Cell* pad = ListAppendTagged(&window->GrabList, 0x15);
    if (!pad) return nullptr;
    pad->subType = uint8_t(padType);
    // Each value is appended behind the one before, so a failed append ends the chain there. The
    // pad is still returned, and ReadPad reads a missing cell as 0.
    Cell* last = ChainAppendValue(pad, 4, ValueSubType(6, 0), WordOf(x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, 8, ValueSubType(6, 0), WordOf(y), WordOfInt(0));
    if (last) last = ChainAppendValue(last, 5, ValueSubType(3, 0), WordOf(size), WordOfInt(0));
    if (last) last = ChainAppendValue(last, 9, ValueSubType(3, 0), WordOf(size), WordOfInt(0));
    if (last && withHole) ChainAppendValue(last, 6, ValueSubType(3, 0), WordOf(hole), WordOfInt(0));
    return pad;
}

void AppendLineMarker(EditingWindow* window, double x1, double y1, double x2, double y2) {
    Cell* line = ListAppendTagged(&window->GrabList, 0x31);
    if (!line) return;
    Cell* last = ChainAppendValue(line, 3, ValueSubType(6, 0), WordOf(0.000001), WordOfInt(0));
    const struct {
        uint8_t code;
        double v;
    } cells[] = {{5, x1}, {9, y1}, {6, x2}, {10, y2}};
    for (const auto& cell : cells)
        if (last) last = ChainAppendValue(last, cell.code, ValueSubType(6, 0), WordOf(cell.v), WordOfInt(0));
}

// Moves a line that is already in the list by writing to its cells; a cell that is absent is
// skipped.
void SetLine(Cell* node, double x1, double y1, double x2, double y2) {
    LineCells l;
    IndexLineCells(&l, node);
    if (l.x1) l.x1->a.d = x1;
    if (l.y1) l.y1->a.d = y1;
    if (l.x2) l.x2->a.d = x2;
    if (l.y2) l.y2->a.d = y2;
}

struct PadAt {
    double x = 0, y = 0, sizeX = 0, hole = 0;
};
PadAt ReadPad(Cell* node) {
    PadCells p;
    IndexPadCells(&p, node);
    PadAt at;
    if (p.centerX) at.x = p.centerX->a.d;
    if (p.centerY) at.y = p.centerY->a.d;
    if (p.sizeX) at.sizeX = p.sizeX->a.d;
    if (p.hole) at.hole = p.hole->a.d;
    return at;
}

int BuildCloneMarkers(ZodArivState* s, int tracking) {
    ZodArivControls& c = s->controls;
    Cell* a = FirstNode(s);
    // The list has a fixed order: the brush pad, the source pad, then the two lines of the cross.
    // Two pads at its start are what tells the cloning markers from the single pad of the Editor
    // and Mask brush.
    const bool built = IsPad(a) && IsPad(NodeAfter(s, a));
    if (!tracking) {
        if (!built) return 0;
        DropGrab(s->window);
        return 1;
    }
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !s->window) return 0;
    if (built) return 1;
    DropGrab(s->window);
    EditingWindow* w = s->window;
    w->PreviousPoint = w->CursorPoint;
    const int R = IntOfText(c.cloning.radius), F = IntOfText(c.cloning.feather);
    const double r = R * image->resolution;
    // The hole carries the feather: 0 percent gives 2r, as wide as the pad, and 100 percent gives
    // r. At 50 it is 1.5r, from which Clone gets 2 - 1.5 = 0.5 back.
    AppendPadMarker(w, w->CursorPoint.x, w->CursorPoint.y, 2 * r, (200 - F) * r / 100, true, 0);
    int ox = IntOfText(c.cloning.offsetX), oy = IntOfText(c.cloning.offsetY);
    // With no offset the brush would copy each pixel onto itself. Four radii to the right and up
    // are used instead, 28 pixels for a radius of 7, and written to the edits so that the user
    // sees them.
    if (ox == 0 && oy == 0) {
        ox = oy = 4 * R;
        c.cloning.offsetX = std::to_string(ox);
        c.cloning.offsetY = std::to_string(oy);
    }
    const double sx = w->CursorPoint.x + ox * image->resolution, sy = w->CursorPoint.y + oy * image->resolution;
    AppendPadMarker(w, sx, sy, 2 * r, 0, false, 0);
    // The two diagonals cross at the source and reach 1.5 radii to each side, beyond the circle of
    // the pad.
    AppendLineMarker(w, sx - 1.5 * r, sy - 1.5 * r, sx + 1.5 * r, sy + 1.5 * r);
    AppendLineMarker(w, sx - 1.5 * r, sy + 1.5 * r, sx + 1.5 * r, sy - 1.5 * r);
    return 1;
}

// Changes the markers in place after a new radius or feather, so they keep their positions and the
// source its offset. Without markers it does nothing but still answers 1.
int UpdateCloneMarkers(ZodArivState* s) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image) return 0;
    const double R = RealOfText(c.cloning.radius), F = RealOfText(c.cloning.feather),
                 d = 2 * R * image->resolution;
    Cell* a = FirstNode(s);
    Cell* b = NodeAfter(s, a);
    if (IsPad(a)) {
        PadCells p;
        IndexPadCells(&p, a);
        if (p.sizeX) p.sizeX->a.d = d;
        if (p.sizeY) p.sizeY->a.d = d;
        if (p.hole) p.hole->a.d = d / (F / 100 + 1);
    }
    if (!IsPad(b)) return 1;
    PadCells p;
    IndexPadCells(&p, b);
    if (p.sizeX) p.sizeX->a.d = d;
    if (p.sizeY) p.sizeY->a.d = d;
    const PadAt src = ReadPad(b);
    Cell* l1 = NodeAfter(s, b);
    Cell* l2 = NodeAfter(s, l1);
    // d is the diameter, so 0.75 d is the same 1.5 radii that BuildCloneMarkers uses.
    if (IsLine(l1)) SetLine(l1, src.x - 0.75 * d, src.y - 0.75 * d, src.x + 0.75 * d, src.y + 0.75 * d);
    if (IsLine(l2)) SetLine(l2, src.x - 0.75 * d, src.y + 0.75 * d, src.x + 0.75 * d, src.y - 0.75 * d);
    return 1;
}

void Clone(ZodArivState* s, Cell* item) {
    Cell* a = FirstNode(s);
    Cell* b = NodeAfter(s, a);
    // Checked before an undo pair is touched, so a refused dab leaves the undo steps of the other
    // tabs in place.
    if (!IsPad(a) || !IsPad(b) || RefusedReadOnly(s->window, item)) return;
    const PadAt brush = ReadPad(a), source = ReadPad(b);
    // The feather is read back from the pad as a fraction. A pad of zero size has no usable ratio,
    // and the test avoids dividing by it.
    const double r = brush.sizeX / 2, feather = r > 0 ? 2 - brush.hole / r : 1;
    for (int pair : {kPairFilters, kPairColors, kPairEditor}) ResetUndoPair(s, item, pair);
    // Must come after the resets: a pair that is reset deletes the shared alternate image, which
    // would take away the copy made here.
    ArmPairWithCopy(s, item, kPairCloning);
    CloneBrushDab(s->window, item, brush.x, brush.y, source.x, source.y, r, feather);
}

int Restore(ZodArivState* s, Cell* item) {
    Cell* a = FirstNode(s);
    if (!IsPad(a)) return 0;
    // Only an armed pair has the image from before the cloning in the alternate slot. After an
    // Un-Do the slot holds the cloned image, and painting from it would bring the change back.
    if (s->controls.undoPairs[kPairCloning] != kUndoPairArmed || !AlternateImageSlot(item, kSlotOwn)) {
        ErrorBeep();
        return 0;
    }
    if (RefusedReadOnly(s->window, item)) return 0;
    const PadAt brush = ReadPad(a);
    const double r = brush.sizeX / 2;
    RestoreBrushDab(item, brush.x, brush.y, r, r > 0 ? 2 - brush.hole / r : 1);
    return 1;
}

void InvalidateBrushArea(ZodArivState* s, Cell* item) {
    Cell* a = FirstNode(s);
    if (!IsPad(a) || !s->window) return;
    const PadAt brush = ReadPad(a);
    const double r = brush.sizeX / 2;
    // The square around the brush is enough, since a dab changes nothing outside its radius; the
    // whole image need not be redrawn while dragging.
    const Extents area{brush.x - r, brush.y - r, brush.x + r, brush.y + r};
    InvalidatePixelArrayClipped(s->window, item, &area);
}

int CloneCursorMoved(ZodArivState* s, int keyState, int keys) {
    if (!CrossHairOn(s)) return 0;
    Cell* a = FirstNode(s);
    Cell* b = NodeAfter(s, a);
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if ((keyState & kKeyShift) && IsPad(a) && IsPad(b) && image && image->resolution > 0) {
        const PadAt pa = ReadPad(a), pb = ReadPad(b);
        // Rounds to whole pixels away from zero only from a fraction of 0.75 on: 3.8 becomes 4 and
        // 3.6 becomes 3, with negative offsets treated alike.
        auto q = [](double t) { return int(t >= 0 ? std::trunc(t + 0.25) : std::trunc(t - 0.25)); };
        s->controls.cloning.offsetX = std::to_string(q((pb.x - pa.x) / image->resolution));
        s->controls.cloning.offsetY = std::to_string(q((pb.y - pa.y) / image->resolution));
    }
    // Shift takes the 0x30 bits off the source pad and the nodes after it, and letting go puts
    // them back. The values restored are those of the tags the markers were made with: 0x10 from a
    // pad's 0x15 and 0x30 from a line's 0x31. Testing b alone is enough, as these nodes change
    // together.
    if (b) {
        const bool shift = keys & kKeyShift;
        if (shift && (b->tag & 0x30)) {
            for (Cell* n = b; n; n = NodeAfter(s, n)) n->tag &= uint8_t(~0x30);
        } else if (!shift && !(b->tag & 0x30)) {
            for (Cell* n = b; n; n = NodeAfter(s, n)) n->tag |= IsLine(n) ? 0x30 : 0x10;
        }
    }
    if (keys == 0 || !image) return 0;
    // The left button comes before the right when both are held. With neither, the move is
    // answered without a redraw.
    if (keyState & kKeyLeft) Clone(s, item);
    else if (!(keyState & kKeyRight)) return 1;
    else Restore(s, item);
    InvalidateBrushArea(s, item);
    return 1;
}

// ---- Colors tab

// Reads the percent edits as fractions; when any is non-zero the Colors
// pair is armed with the image as it was kept in the alternate slot.
// False, nothing done, when the document refuses the edit.
bool ReadColorValues(ZodArivState* s, Cell* item, const std::string* texts, int count, double* v) {
    ZodArivControls& c = s->controls;
    bool any = false;
    for (int k = 0; k < count; k++) v[k] = ReadRealText(texts[k].c_str()) / 100, any |= v[k] != 0;
    // With all values zero no undo step is made and the document is not asked, but the caller
    // still runs its adjustment with the zeros.
    if (!any) return true;
    if (RefusedReadOnly(s->window, item)) return false;
    c.undoPairs[kPairColors] = kUndoPairArmed;
    // Unlike ArmPairWithCopy nothing is deleted first, so moving a trackbar step by step does not
    // replace the kept image with one that is already adjusted.
    AlternateImageSlot(item, kSlotOwnOrNew);
    c.undoPairsEnabled[kPairColors] = true;
    return true;
}

int ApplyRgbAdjustment(ZodArivState* s) {
    Cell* item;
    double v[6];
    // The order of the two tests matters: ZodArivImage sets the item that ReadColorValues uses.
    if (!ZodArivImage(s, &item) || !ReadColorValues(s, item, s->controls.colors.rgb, 6, v)) return 0;
    AdjustRgbOffsetScale(item, v[0], v[1], v[2], v[3], v[4], v[5]);
    if (s->window) InvalidateView(s->window);
    return 1;
}

int ApplyHslAdjustment(ZodArivState* s) {
    Cell* item;
    double v[3];
    if (!ZodArivImage(s, &item) || !ReadColorValues(s, item, s->controls.colors.hsl, 3, v)) return 0;
    AdjustHueSatLightness(item, v[0], v[1], v[2]);
    if (s->window) InvalidateView(s->window);
    return 1;
}

void ZeroColorEdits(ZodArivControls& c) {
    // The trackbar's id lies one below that of its edit. The Colors tab relies on this in both
    // directions, from edit to bar here and from bar to edit in ZodArivTabScroll.
    for (int k = 0; k < 6; k++) c.colors.rgb[k] = "0", Bar(c, kRgbEdits[k] - 1).position = 0;
    for (int k = 0; k < 3; k++) c.colors.hsl[k] = "0", Bar(c, kHslEdits[k] - 1).position = 0;
}

int ColorsCommand(ZodArivState* s, int id, int notice) {
    ZodArivControls& c = s->controls;
    ColorsTabFields& f = c.colors;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (id == ZODARIV_RGB_ACTIVATE || id == ZODARIV_HSL_ACTIVATE) {
        f.rgbActive = id == ZODARIV_RGB_ACTIVATE;
        f.hslActive = id == ZODARIV_HSL_ACTIVATE;
        // Changing the box after an Un-Do first makes the change again, so the pair is armed and
        // the alternate slot holds the unadjusted image before the new adjustment starts.
        if (c.undoPairs[kPairColors] == kUndoPairUndone && image) {
            c.undoPairs[kPairColors] = kUndoPairArmed;
            AlternateImageSlot(item, kSlotExchange);
        }
        ZeroColorEdits(c);
        f.rgbEnabled = f.rgbActive;
        f.hslEnabled = f.hslActive;
        // The edits have just been zeroed, so this runs an adjustment of nothing, whichever box
        // was chosen.
        return ApplyRgbAdjustment(s);
    }
    for (int k = 0; k < 6; k++)
        if (id == kRgbEdits[k]) {
            FollowTyped(c, id - 1, IntOfText(f.rgb[k]));
            // The typed mark is taken only on a change notice, and taken even while the box is
            // off, so old typing does not start an adjustment later.
            return notice == kNoticeChanged && TakeTyped(c, id) && f.rgbActive ? ApplyRgbAdjustment(s) : 0;
        }
    for (int k = 0; k < 3; k++)
        if (id == kHslEdits[k]) {
            FollowTyped(c, id - 1, IntOfText(f.hsl[k]));
            return notice == kNoticeChanged && TakeTyped(c, id) && f.hslActive ? ApplyHslAdjustment(s) : 0;
        }
    return -1;
}

// ---- Editor and Mask tabs

PixelToolFields ToolFields(const ZodArivControls& c, bool mask) {
    PixelToolFields f;
    const CursorPixelFields& pixel = mask ? c.mask.pixel : c.editor.pixel;
    f.cursorValue = pixel.value.c_str();
    f.captureLeft = c.editor.leftColour.c_str();
    f.captureRight = c.editor.rightColour.c_str();
    // PixelCursorMoved empties the column when the cursor leaves the image, so a blank text means
    // that there is no pixel to work on.
    f.hasPosition = IsFilled(pixel.column);
    f.column = IntOfText(pixel.column);
    f.row = IntOfText(pixel.row);
    f.tolerance = RealOfText(mask ? c.mask.tolerance : c.editor.tolerance);
    f.brushRadius = IntOfText(mask ? c.mask.radius : c.editor.radius);
    const bool round = mask ? c.mask.roundBrush : c.editor.roundBrush,
               square = mask ? c.mask.squareBrush : c.editor.squareBrush;
    f.brush = round ? kBrushRound : square ? kBrushSquare : kBrushNone;
    // A mask brush has no feather edit of its own and works with 100; the feathering of a mask is
    // set on the mask itself in PrepareMask.
    f.feather = mask ? 100 : RealOfText(c.editor.feather);
    return f;
}

// A float shown with 0 decimals from 10000 up, 1 from 1000, else 2, trimmed.
std::string FloatText(double v) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    const double a = std::fabs(v);
    AppendRealTrimmed(out, v, a >= 10000 ? 0 : a >= 1000 ? 1 : 2);
    return text;
}

// The byte a sample shows as between its channel's levels; equal levels
// show 0 at or below the level and 255 above it.
int DisplayByte(double v, const DisplayLevels& l) {
    if (l.high == l.low) return v <= l.low ? 0 : 255;
    // With levels 100 and 300, a sample of 200 gives 127.5 and shows as 128. The levels are
    // widened to double first, so their difference is not rounded to a float.
    const double t = (v - l.low) / (double(l.high) - l.low) * 255;
    return t <= 0 ? 0 : t >= 255 ? 255 : int(t + 0.5);
}

// Fills the position, value and swatch fields from the pixel.
void ShowPixel(CursorPixelFields& f, const PixelBuffer* image, int column, int row) {
    f.column = std::to_string(column);
    f.row = std::to_string(row);
    std::string rgb[3];   // red, green, blue texts
    int shown[3] = {0, 0, 0};
    // Row and column are not checked here; the caller must have found the pixel to be on the
    // image, as CursorPixel does with onImage.
    const uint8_t* p = image->rowTable[row];
    if (image->channels == 1 && image->bits == 8) {
        // A palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
        // 0xFF8000 shows as 255, 128, 0.
        const uint32_t entry = image->palette[p[column]];
        for (int k = 0; k < 3; k++) shown[k] = int(entry >> (16 - 8 * k) & 0xFF), rgb[k] = std::to_string(shown[k]);
    } else if (image->channels == 1) {
        double v = 0;
        if (image->bits == 16) v = reinterpret_cast<const uint16_t*>(p)[column];
        else if (image->bits == -16) v = reinterpret_cast<const int16_t*>(p)[column];
        else if (image->bits == 32) v = reinterpret_cast<const int32_t*>(p)[column];
        else v = reinterpret_cast<const float*>(p)[column];
        const std::string text = image->bits == -32 ? FloatText(v) : std::to_string(int64_t(v));
        const int byte = DisplayByte(v, image->levels[kLevelsLuminance]);
        // The three texts show the sample itself, while the swatch colour shows it as a grey
        // between the luminance levels.
        for (int k = 0; k < 3; k++) rgb[k] = text, shown[k] = byte;
    } else if (image->bits == 8) {
        const uint8_t* px = p + 4 * column;   // B, G, R
        // Samples lie in the order blue, green, red and the fields in the order red, green, blue,
        // hence the index 2 - k.
        for (int k = 0; k < 3; k++) shown[k] = px[2 - k], rgb[k] = std::to_string(shown[k]);
    } else {
        const float* px = reinterpret_cast<const float*>(p) + 4 * column;
        const int levels[3] = {kLevelsRed, kLevelsGreen, kLevelsBlue};
        for (int k = 0; k < 3; k++) rgb[k] = FloatText(px[2 - k]), shown[k] = DisplayByte(px[2 - k], image->levels[levels[k]]);
    }
    f.red = rgb[0], f.green = rgb[1], f.blue = rgb[2];
    char text[128] = "";
    // The colour is packed like a palette entry, with red in the highest of the three bytes.
    WritePixelValueText(text, image, column, row, uint32_t(shown[0] << 16 | shown[1] << 8 | shown[2]));
    f.value = text;
}

void PrepareMask(ZodArivState* s, Cell* item) {
    // Dropped before the tool runs, so that no feathering made from the earlier selection outlives
    // the change.
    FeatherMaskSlot(item, kSlotDelete);
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotOwnOrNew);
    if (!mask) return;
    const MaskTabFields& f = s->controls.mask;
    mask->featherRadius = float(RealOfText(f.featherRadius));
    // Only the feather bits are replaced; the mask's other flags stay.
    mask->flags = (mask->flags & ~kFeatherFlags) | (f.featherUnmasked ? kFeatherUnmaskedPixels : 0) |
                  (f.featherMasked ? kFeatherMaskedPixels : 0);
}

// The cloning markers also begin with a pad, so a second node means that the list is not a lone
// brush and must not be painted with.
bool OnlyBrushNode(ZodArivState* s) {
    Cell* a = FirstNode(s);
    return IsPad(a) && !NodeAfter(s, a);
}

int PixelCursorMoved(ZodArivState* s, int keyState, bool mask) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !s->window) return 0;
    CursorPixelFields& pixel = mask ? c.mask.pixel : c.editor.pixel;
    const CursorPixelAt at = CursorPixel(image, image->x, image->y, s->window->CursorPoint.x, s->window->CursorPoint.y);
    if (!at.onImage) {
        // Emptied so that ToolFields and the mouse handlers see that there is no pixel under the
        // cursor.
        pixel = CursorPixelFields{};
        return mask || !CrossHairOn(s) ? 0 : 1;
    }
    int dc = 0, dr = 0;
    if (!mask) {
        // The step since the last pixel is worked out from the texts still shown, so it must come
        // before ShowPixel overwrites them. Coming in from outside the image there is no last
        // pixel, and the step stays 0.
        if (IsFilled(pixel.column)) dc = at.column - ParseInt(pixel.column.c_str());
        if (IsFilled(pixel.row)) dr = at.row - ParseInt(pixel.row.c_str());
    }
    ShowPixel(pixel, image, at.column, at.row);
    if (CrossHairOn(s) && OnlyBrushNode(s) && (keyState & (kKeyLeft | kKeyRight))) {
        if (!RefusedReadOnly(s->window, item)) {
            if (!mask) {
                // The row step goes into the upper 16 bits and the column step into the lower: 1
                // down and 2 to the left is 0x0001FFFE. The unsigned casts keep a negative column
                // step from spilling over the row. No undo pair is armed here; EditorMouseDown
                // does that on the press.
                PaintPixelBrush(ToolFields(c, false), keyState, int32_t(uint32_t(dr) << 16 | (uint32_t(dc) & 0xFFFF)),
                                s->window, item, image);
            } else {
                PrepareMask(s, item);
                MaskBrush(ToolFields(c, true), keyState, s->window, item);
            }
        }
    }
    return CrossHairOn(s) ? 1 : 0;
}

int BrushMarker(ZodArivState* s, int tracking) {
    if (!s->window) return 0;
    // Dropped in each case, so a new radius or another brush gets a new marker and a call without
    // tracking just removes it.
    DropGrab(s->window);
    if (!tracking) return 1;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image) return 0;
    const ZodArivControls& c = s->controls;
    const bool mask = c.tab == kTabMask;
    int R = IntOfText(mask ? c.mask.radius : c.editor.radius);
    if (R < 0) R = 0;
    const bool round = mask ? c.mask.roundBrush : c.editor.roundBrush,
               square = mask ? c.mask.squareBrush : c.editor.squareBrush;
    if (!round && !square) return 0;
    EditingWindow* w = s->window;
    w->PreviousPoint = w->CursorPoint;
    // The diameter in the image's units: a radius of 7 pixels at a resolution of 0.5 gives 7.
    const double size = 2 * R * image->resolution;
    AppendPadMarker(w, w->CursorPoint.x, w->CursorPoint.y, size, 0, false, round ? 0 : 2);
    return 1;
}

int EditorMouseDown(ZodArivState* s, int keyState) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !CrossHairOn(s)) return 0;
    EditorTabFields& e = c.editor;
    // The place in this list is the bit tested below: 1 and 2 are the captures, 4 to 32 the pixel
    // tools, and 64 and 128 the brushes.
    const bool boxes[8] = {e.captureLeft, e.captureRight, e.setPixels,  e.quadFlood,
                           e.octoFlood,   e.matching,     e.roundBrush, e.squareBrush};
    int bits = 0;
    for (int k = 0; k < 8; k++)
        if (boxes[k]) bits |= 1 << k;
    if (!bits) return 0;
    if (!IsFilled(e.pixel.column)) {
        ErrorBeep();
        return 0;
    }
    // A capture that is waiting takes the press even when the other button was used, so no tool
    // paints by accident. It changes only the dialog, so the document need not allow edits. The
    // key state must equal the button exactly; with Shift held nothing is captured.
    if (bits & 3) {
        if ((bits & 1) && keyState == kKeyLeft) {
            e.leftColour = e.pixel.value;
            e.captureLeft = false;
            Invalidate(c, ZODARIV_LEFT_SWATCH);
        }
        if ((bits & 2) && keyState == kKeyRight) {
            e.rightColour = e.pixel.value;
            e.captureRight = false;
            Invalidate(c, ZODARIV_RIGHT_SWATCH);
        }
        return 0;
    }
    if (RefusedReadOnly(s->window, item)) return 0;
    ArmPairWithCopy(s, item, kPairEditor);
    image = GetCurrentImage(item);
    const PixelToolFields f = ToolFields(c, false);
    // The lowest set bit decides. What is left for the last branch is one of the two brushes,
    // which starts with a step of 0.
    if (bits & 4) SetIndividualPixels(f, keyState, s->window, item, image);
    else if (bits & 8) FloodContiguousPixels(f, keyState, s->window, item, image, 0);
    else if (bits & 16) FloodContiguousPixels(f, keyState, s->window, item, image, 1);
    else if (bits & 32) ReplaceMatchingPixels(f, keyState, s->window, item, image);
    else PaintPixelBrush(f, keyState, 0, s->window, item, image);
    return 0;
}

int MaskMouseDown(ZodArivState* s, int keyState) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !CrossHairOn(s)) return 0;
    const MaskTabFields& m = c.mask;
    // The place in this list is the bit tested below: 8 and 16 are the brushes, 32 and 64 the two
    // scans and 128 the matching.
    const bool radios[8] = {m.ellipse,     m.rectangle, m.polygon,  m.roundBrush,
                            m.squareBrush, m.quadScan,  m.octoScan, m.matching};
    int bits = 0;
    for (int k = 0; k < 8; k++)
        if (radios[k]) bits |= 1 << k;
    if (!bits) return 0;
    if (!IsFilled(m.pixel.column)) {
        ErrorBeep();
        return 0;
    }
    if (RefusedReadOnly(s->window, item)) return 0;
    // Makes sure of a mask with the present feather settings before the tool works on it. Only the
    // mask is edited, so no undo pair is armed.
    PrepareMask(s, item);
    const PixelToolFields f = ToolFields(c, true);
    if (bits & (8 | 16)) MaskBrush(f, keyState, s->window, item);
    else if (bits & 32) MaskContiguousPixels(f, keyState, s->window, item, 0);
    else if (bits & 64) MaskContiguousPixels(f, keyState, s->window, item, 1);
    else if (bits & 128) MaskMatchingPixels(f, keyState, s->window, item);
    return 1;
}

int EditorCommand(ZodArivState* s, int id) {
    EditorTabFields& e = s->controls.editor;
    // The records hold references to the fields, so the loops switch the controls themselves. The
    // capture boxes are not in the list and stay set while a tool is chosen.
    const struct {
        int id;
        bool& on;
    } tools[] = {{ZODARIV_EDITOR_SET_PIXELS, e.setPixels},   {ZODARIV_EDITOR_QUAD_FLOOD, e.quadFlood},
                 {ZODARIV_EDITOR_OCTO_FLOOD, e.octoFlood},   {ZODARIV_EDITOR_MATCHING, e.matching},
                 {ZODARIV_EDITOR_ROUND_BRUSH, e.roundBrush}, {ZODARIV_EDITOR_SQUARE_BRUSH, e.squareBrush}};
    for (const auto& tool : tools)
        if (id == tool.id) {
            // Only switching a tool on clears the others; switching one off leaves no tool chosen.
            if (tool.on)
                for (const auto& other : tools)
                    if (other.id != id) other.on = false;
            return 1;
        }
    return -1;
}

int MaskCommand(ZodArivState* s, int id) {
    MaskTabFields& f = s->controls.mask;
    Cell* item;
    ZodArivImage(s, &item);
    // Only looked up, not made: without a mask the settings stay in the controls until PrepareMask
    // copies them into a new one.
    PixelBuffer* mask = item ? GetSelectionMask(item) : nullptr;
    switch (id) {
    case ZODARIV_FEATHER_MASKED:
    case ZODARIV_FEATHER_UNMASKED: {
        // The other box takes the same value, so both kinds of feathering go on and off together,
        // as the two flags do in the mask.
        const bool on = id == ZODARIV_FEATHER_MASKED ? f.featherMasked : f.featherUnmasked;
        (id == ZODARIV_FEATHER_MASKED ? f.featherUnmasked : f.featherMasked) = on;
        if (mask) {
            mask->flags = (mask->flags & ~kFeatherFlags) | (on ? kFeatherFlags : 0);
            FeatherMaskSlot(item, kSlotDelete);
        }
        return 1;
    }
    case ZODARIV_FEATHER_RADIUS:
        if (mask) mask->featherRadius = float(RealOfText(f.featherRadius));
        return 1;
    case ZODARIV_MASK_EXPAND:
    case ZODARIV_MASK_CONTRACT:
        if (!mask) return PlayBeop(), 1;
        if (RefusedReadOnly(s->window, item)) return 1;
        ExpandContractMask(s->window, item, id == ZODARIV_MASK_EXPAND ? 1 : -1);
        return 1;
    case ZODARIV_MASK_REMOVE:
        if (!mask) return PlayBeop(), 1;
        SelectionMaskSlot(item, kSlotDelete);
        if (s->window) InvalidateView(s->window);
        return 1;
    case ZODARIV_MASK_HIDE_SHOW: {
        // The button changes over before the mask is looked at, so its caption follows the press
        // even without a mask.
        const bool hide = !f.outlineHidden;
        f.outlineHidden = hide;
        if (!mask) return PlayBeop(), 1;
        // Showing the outline starts it at the first state of the cycle that ZodArivTabTimer runs
        // through.
        mask->state = hide ? kMaskOutlineHidden : kMaskOutlineFirst;
        if (s->window) InvalidateView(s->window);
        return 1;
    }
    default: return -1;
    }
}

// Spin bars step the edit one below them.
int SpinBar(ZodArivState* s, int id, int code) {
    ZodArivControls& c = s->controls;
    if (code != kScrollLineLeft && code != kScrollLineRight) return 0;
    const int step = code == kScrollLineLeft ? 1 : -1;   // line up adds one
    switch (id) {
    case ZODARIV_EDITOR_TOLERANCE_SPIN: StepIntText(c.editor.tolerance, step, 99); break;
    case ZODARIV_MASK_TOLERANCE_SPIN: StepIntText(c.mask.tolerance, step, 99); break;
    case ZODARIV_EDITOR_RADIUS_SPIN: StepIntText(c.editor.radius, step, 255); break;
    case ZODARIV_MASK_RADIUS_SPIN: StepIntText(c.mask.radius, step, 255); break;
    case ZODARIV_EDITOR_FEATHER_SPIN: StepIntText(c.editor.feather, step, 100); break;
    case ZODARIV_FEATHER_RADIUS_SPIN:
        StepNumericText(c.mask.featherRadius, step);
        // Hands the new radius to an existing mask, as typing into the edit would.
        MaskCommand(s, ZODARIV_FEATHER_RADIUS);
        break;
    default: return -1;
    }
    return 0;
}

}  // namespace

// ---- Entries

void InitZodArivControls(ZodArivControls* c) {
    *c = ZodArivControls{};   // every text empty, every box clear, the undo pairs disabled
    // Histogram
    for (const CurveChannel& ch : kCurveChannels) SetRange(*c, ch.bar, 0, 40);
    // Positions 0 to 40 stand for gammas from 0 down to -4, in steps of a tenth.
    for (int id : {ZODARIV_LUM_CURVE_BAR, ZODARIV_GREY_CURVE_BAR}) SetRange(*c, id, 0, 40);
    // Filters
    FiltersTabFields& f = c->filters;
    // All three regions chosen give region mode 0 in FilterRegionMode, the same as none.
    f.dim = f.medium = f.bright = f.luminance = true;
    f.radiusEnabled = true;
    SetRange(*c, ZODARIV_FILTER_RADIUS_BAR, 0, 12), SetRange(*c, ZODARIV_FILTER_EFFECT_BAR, -100, 100);
    f.radius = "0", f.effect = "0";
    // Cloning
    SetRange(*c, ZODARIV_CLONE_RADIUS_BAR, 0, 25), Bar(*c, ZODARIV_CLONE_RADIUS_BAR).position = 7;
    SetRange(*c, ZODARIV_CLONE_FEATHER_BAR, 0, 100), Bar(*c, ZODARIV_CLONE_FEATHER_BAR).position = 100;
    c->cloning.radius = "7", c->cloning.feather = "100";
    // Colors: both boxes clear, their rows disabled
    for (int k = 0; k < 6; k++) c->colors.rgb[k] = "0", SetRange(*c, kRgbEdits[k] - 1, -50, 50);
    for (int k = 0; k < 3; k++) c->colors.hsl[k] = "0", SetRange(*c, kHslEdits[k] - 1, -50, 50);
    // Editor
    c->editor.tolerance = "12", c->editor.radius = "7", c->editor.feather = "100";
    // Mask: the quad scan chosen, the shapes disabled
    c->mask.quadScan = true;
    c->mask.radius = "7", c->mask.tolerance = "12", c->mask.featherRadius = "7";
}

// Builds the ids from the resource layout: rows start 10 ids apart, with seven controls in an RGB
// row and three in an HSL row. A control added to a row must be counted here to be enabled with
// it.
std::vector<int> ColorRowControls(bool rgb) {
    std::vector<int> ids;
    if (rgb) {
        for (int row = ZODARIV_RGB_RED_LABEL; row <= ZODARIV_RGB_BLUE_LABEL; row += 10)
            for (int k = 0; k <= 6; k++) ids.push_back(row + k);
    } else {
        for (int row = ZODARIV_HSL_HUE_LABEL; row <= ZODARIV_HSL_LIGHTNESS_LABEL; row += 10)
            for (int k = 0; k <= 2; k++) ids.push_back(row + k);
    }
    return ids;
}

void ResetUndoPair(ZodArivState* s, Cell* item, int pair) {
    ZodArivControls& c = s->controls;
    if (!ResetUndoPairImage(item, c.undoPairs[pair])) return;
    c.undoPairs[pair] = kUndoPairIdle;
    c.undoPairsEnabled[pair] = false;
    // Without this ComputeFilter would find its old settings unchanged and skip the work, although
    // its undo image is gone.
    if (pair == kPairFilters) ClearFilterCache(s);
}

int FilterRegionMode(const FiltersTabFields& f) {
    const int sum = (f.dim ? 1 : 0) + (f.medium ? 2 : 0) + (f.bright ? 4 : 0);
    // Indexed by the sum of the boxes. One region gives its number, and two give minus the number
    // of the one left out: dim and medium make 3, which reads -3, all but bright. None and all
    // three both give 0.
    static const int kModes[8] = {0, 1, 2, -3, 3, -2, -1, 0};
    return kModes[sum];
}

// Shows the levels and curves in both tabs that have them, the Filters tab included. The
// histograms are redrawn but not counted again; that is left to the caller.
void ShowHistogramFields(ZodArivState* s, PixelBuffer* image) {
    ZodArivControls& c = s->controls;
    ShowLevelEdits(c, image, true);
    ShowCurves(c, image);
    const LevelWindow w = LevelTrackbarWindow(image);
    PlaceLevelTrackbars(s, image, w.lo, w.hi, true);
    InvalidateHistograms(c);
}

// Like ShowHistogramFields, but it leaves the Filters tab's edits and bars alone, counts the
// histograms again and repaints the image. For changes that come from the Histogram tab.
void RefreshHistogramLevels(ZodArivState* s, PixelBuffer* image) {
    ZodArivControls& c = s->controls;
    ShowLevelEdits(c, image, false);
    ShowCurves(c, image);
    const LevelWindow w = LevelTrackbarWindow(image);
    PlaceLevelTrackbars(s, image, w.lo, w.hi, false);
    // The arrays go in as luminance, red, green, blue, the reverse of their index order; swapping
    // two would draw one colour's histogram in another's place.
    ComputeColourHistograms(image, s->histograms[3], s->histograms[2], s->histograms[1], s->histograms[0]);
    if (Cell* item = ZodArivItem(s)) Repaint(s, item);
    InvalidateHistograms(c);
}

PixelBuffer* UpdateZodArivTabs(ZodArivState* s) {
    // Looks at the state's own item and does not fall back on the window's choice as ZodArivItem
    // does, so without one nothing is refreshed.
    if (!s || !s->item) return nullptr;
    PixelBuffer* image = GetCurrentImage(s->item);
    if (!image) return nullptr;
    ShowHistogramFields(s, image);
    ComputeColourHistograms(image, s->histograms[3], s->histograms[2], s->histograms[1], s->histograms[0]);
    // Only asks for it: the window itself is out of reach here, and the dialog procedure acts on
    // the flag.
    s->controls.refreshWindow = true;
    return image;
}

int ZodArivTabCommand(ZodArivState* s, int id, int notice) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    // The buttons of the undo pairs are looked for before the groups, so the tabs' own handlers do
    // not see them.
    for (int k = 0; k < 4; k++) {
        const UndoPairIds& p = kUndoPairs[k];
        if (id == p.undo) {
            if (image && PressUndoPair(item, &c.undoPairs[k])) {
                // After a colour change is exchanged, the levels and histograms are taken from the
                // image that is now current.
                if (k == kPairColors) UpdateZodArivTabs(s);
                if (s->window) InvalidateView(s->window);
            }
            return 1;
        }
        if (id == p.apply) {
            // The kept filter result is no longer valid once its undo image is dropped. For
            // Cloning and Colors, resetting the mode is enough to make the next filter run; an
            // Editor Apply leaves the cache alone.
            if (k == kPairFilters) ClearFilterCache(s);
            else if (k != kPairEditor) s->filterMode = kFilterNone;
            // This makes the change final: without the alternate image there is nothing left to go
            // back to.
            if (image) AlternateImageSlot(item, kSlotDelete);
            UpdateZodArivTabs(s);
            c.undoPairs[k] = kUndoPairIdle;
            c.undoPairsEnabled[k] = false;
            if (k == kPairFilters) {
                // The filter is now part of the image, so radius and effect go back to 0; left as
                // they were, they would seem to be still waiting to be applied.
                for (int bar : {ZODARIV_FILTER_RADIUS_BAR, ZODARIV_FILTER_EFFECT_BAR}) Bar(c, bar).position = 0;
                c.filters.radius = "0", c.filters.effect = "0";
                c.filters.computeEnabled = false;
            }
            if (k == kPairColors) ZeroColorEdits(c);
            return 1;
        }
    }
    if (InGroup(id, ZODARIV_GROUP_HISTOGRAMS) || InGroup(id, ZODARIV_GROUP_GREY))
        return HistogramCommand(s, id, notice);
    if (InGroup(id, ZODARIV_GROUP_FILTERS)) return FiltersCommand(s, id, notice);
    if (id == ZODARIV_CLONE_RADIUS || id == ZODARIV_CLONE_FEATHER) {
        // As on the Colors tab, the trackbar's id is one below the edit's. The offset edits are
        // not handled here; BuildCloneMarkers reads them when the markers are made.
        FollowTyped(c, id - 1, IntOfText(id == ZODARIV_CLONE_RADIUS ? c.cloning.radius : c.cloning.feather));
        return UpdateCloneMarkers(s);
    }
    if (InGroup(id, ZODARIV_GROUP_COLORS)) return ColorsCommand(s, id, notice);
    if (InGroup(id, ZODARIV_GROUP_EDITOR)) return EditorCommand(s, id);
    if (InGroup(id, ZODARIV_GROUP_MASK)) return MaskCommand(s, id);
    return -1;
}

int ZodArivTabScroll(ZodArivState* s, int id, int code, int position) {
    ZodArivControls& c = s->controls;
    bool isHigh;
    // The level trackbars are found through the channel table, as their ids are partly computed
    // from the high bar's.
    if (ChannelOfBar(id, &isHigh)) return MoveLevelTrackbar(s, id, position);
    switch (id) {
    case ZODARIV_LOWER_LIMIT:
    case ZODARIV_UPPER_LIMIT:
    case ZODARIV_GREY_LOWER_LIMIT:
    case ZODARIV_GREY_UPPER_LIMIT:
    case ZODARIV_FILTER_LOWER_LIMIT:
    case ZODARIV_FILTER_UPPER_LIMIT: return ScrollLevelWindow(s, id, code);
    case ZODARIV_RED_CURVE_BAR:
    case ZODARIV_GREEN_CURVE_BAR:
    case ZODARIV_BLUE_CURVE_BAR:
    case ZODARIV_LUM_CURVE_BAR:
    case ZODARIV_GREY_CURVE_BAR: Bar(c, id).position = position; return CurveTrackbar(s, id, position);
    case ZODARIV_FILTER_RADIUS_BAR: {
        Bar(c, id).position = position;
        c.filters.radius = std::to_string(position);
        c.filters.computeEnabled = true;
        // The item may come back null; OnFilterParameter and OnEffectChanged allow for that.
        Cell* item;
        ZodArivImage(s, &item);
        OnFilterParameter(s, item);
        return 0;
    }
    case ZODARIV_FILTER_EFFECT_BAR: {
        Bar(c, id).position = position;
        c.filters.effect = std::to_string(position);
        Cell* item;
        ZodArivImage(s, &item);
        OnEffectChanged(s, item);
        return 0;
    }
    case ZODARIV_CLONE_RADIUS_BAR:
    case ZODARIV_CLONE_FEATHER_BAR: {
        Bar(c, id).position = position;
        std::string& edit = id == ZODARIV_CLONE_RADIUS_BAR ? c.cloning.radius : c.cloning.feather;
        edit = std::to_string(position);
        UpdateCloneMarkers(s);
        return 0;
    }
    case ZODARIV_RGB_RED_OFFSET_BAR:
    case ZODARIV_RGB_RED_SCALING_BAR:
    case ZODARIV_RGB_GREEN_OFFSET_BAR:
    case ZODARIV_RGB_GREEN_SCALING_BAR:
    case ZODARIV_RGB_BLUE_OFFSET_BAR:
    case ZODARIV_RGB_BLUE_SCALING_BAR:
        Bar(c, id).position = position;
        for (int k = 0; k < 6; k++)
            if (kRgbEdits[k] == id + 1) c.colors.rgb[k] = std::to_string(position);
        ApplyRgbAdjustment(s);
        return 0;
    case ZODARIV_HSL_HUE_BAR:
    case ZODARIV_HSL_SATURATION_BAR:
    case ZODARIV_HSL_LIGHTNESS_BAR:
        Bar(c, id).position = position;
        for (int k = 0; k < 3; k++)
            if (kHslEdits[k] == id + 1) c.colors.hsl[k] = std::to_string(position);
        ApplyHslAdjustment(s);
        return 0;
    case ZODARIV_EDITOR_TOLERANCE_SPIN:
    case ZODARIV_EDITOR_RADIUS_SPIN:
    case ZODARIV_EDITOR_FEATHER_SPIN:
    case ZODARIV_MASK_RADIUS_SPIN:
    case ZODARIV_MASK_TOLERANCE_SPIN:
    case ZODARIV_FEATHER_RADIUS_SPIN: {
        Cell* item;
        if (!ZodArivImage(s, &item)) return 0;
        return SpinBar(s, id, code);
    }
    default: return 0;
    }
}

// Passes a cursor move to the selected tab. Without an image no tab gets it.
int ZodArivTabCursorMoved(ZodArivState* s, int keyState, int dx, int dy, int keys) {
    Cell* item;
    if (!ZodArivImage(s, &item)) return 0;
    switch (s->controls.tab) {
    case kTabGeneral:
    case kTabColors: return 1;
    case kTabHistogram: return HistogramDrag(s, dx, dy, keys);
    case kTabFilters: return keys && CrossHairOn(s) ? 1 : 0;
    case kTabCloning: return CloneCursorMoved(s, keyState, keys);
    case kTabEditor: return PixelCursorMoved(s, keyState, false);
    case kTabMask: return PixelCursorMoved(s, keyState, true);
    default: return 0;
    }
}

int ZodArivTabMouseDown(ZodArivState* s, int keyState) {
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    switch (s->controls.tab) {
    case kTabCloning:
        if (!image) return 0;
        // The key state must equal the button exactly, so a press with Shift held neither clones
        // nor restores. CloneCursorMoved tests the bits instead.
        if (keyState == kKeyLeft) Clone(s, item);
        else if (keyState == kKeyRight) Restore(s, item);
        InvalidateBrushArea(s, item);
        return 0;
    case kTabEditor: return EditorMouseDown(s, keyState);
    case kTabMask: return MaskMouseDown(s, keyState);
    default: return 0;
    }
}

// Only these tabs draw markers at the cross hair; BrushMarker finds out for itself which of the
// last two is selected.
int ZodArivTabCrossHair(ZodArivState* s, int tracking) {
    switch (s->controls.tab) {
    case kTabCloning: return BuildCloneMarkers(s, tracking);
    case kTabEditor:
    case kTabMask: return BrushMarker(s, tracking);
    default: return 0;
    }
}

int ZodArivTabTimer(ZodArivState* s, uint32_t ticks, bool foreground) {
    // Moves the outline on at every fourth tick, and only while in the foreground.
    if (ticks % 4 != 0 || !foreground) return 0;
    Cell* item;
    ZodArivImage(s, &item);
    PixelBuffer* mask = item ? GetSelectionMask(item) : nullptr;
    // The cycle counts down from kMaskOutlineFirst to kMaskOutlineLast and starts again. A state
    // outside that range is left as it is and causes no repaint.
    if (!mask || mask->state < kMaskOutlineLast || mask->state > kMaskOutlineFirst) return 0;
    mask->state = mask->state == kMaskOutlineLast ? kMaskOutlineFirst : uint8_t(mask->state - 1);
    if (s->window) InvalidatePixelArray(s->window, item);
    return 0;
}

int ZodArivHistogramReadOut(ZodArivState* s) {
    ZodArivControls& c = s->controls;
    Cell* item;
    PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !s->window) return 0;
    // Cleared first, so a cursor off the image or another selected tab takes the marker away
    // without a case of its own.
    s->markerShown = false;
    if (c.tab == kTabHistogram) {
        const CursorPixelAt at = CursorPixel(image, image->x, image->y, s->window->CursorPoint.x, s->window->CursorPoint.y);
        const int b = image->bits;
        // Only grey samples have a single value to mark; palette and colour images fall through to
        // the clearing below.
        if (at.onImage && image->channels == 1 && (b == 16 || b == -16 || b == 32 || b == -32)) {
            const uint8_t* p = image->rowTable[at.row];
            double v = b == 16 ? reinterpret_cast<const uint16_t*>(p)[at.column]
                     : b == -16 ? reinterpret_cast<const int16_t*>(p)[at.column]
                     : b == 32 ? reinterpret_cast<const int32_t*>(p)[at.column]
                                : reinterpret_cast<const float*>(p)[at.column];
            std::string* readout = c.histogram.readout;
            readout[0] = std::to_string(at.column);
            readout[1] = std::to_string(at.row);
            readout[2] = b == -32 ? FloatText(v) : std::to_string(int64_t(v));
            // A grey image is marked in histogram 0 alone, the one its control shows; the other
            // two values are zeroed.
            s->markerValues[0] = float(v), s->markerValues[1] = s->markerValues[2] = 0;
            s->markerShown = true;
            Invalidate(c, ZODARIV_GREY_HISTOGRAM);
        }
    }
    // Empties a read-out left from an earlier pixel; the value field stands for all three, as they
    // are filled together.
    if (!s->markerShown && IsFilled(c.histogram.readout[2]))
        for (std::string& field : c.histogram.readout) field.clear();
    return 1;
}
