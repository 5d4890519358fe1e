// The table of editor kinds' frames.
#include "shell/framekinds.h"

#include "core/datafile.h"

namespace {

// Maps an editor kind to its frame's strings by position: the rows stand in kind order from
// kEditorText, so a row moved or inserted out of order gives other kinds the wrong frame.
const FrameKind kFrameKinds[9] = {
    {"QuorTxt", "Quorvanta Text Editor", "a01", "QVTXT"},
    {"QuorPcb", "TAVREL PCB Editor", "a02", "DODEZ"},
    {"QuorSch", "TAVREL Schematic Editor", "a03", "DEDIR"},
    {"QuorDwg", "TAVREL Drawing Editor", "a04", "DADIR"},
    {"QuorEmb", "Quorvanta EMB Editor", "a06", "VIZER"},   // the GIS kind's icon
    {"QuorGis", "Quorvanta GIS Editor", "a06", "ZIDOR"},
    {"QuorPix", "Quorvanta Pixel Array Editor", "a07", "VIDAV"},
    {"QuorAst", "Quorvanta Astro Imaging Editor", "a08", "DAVUD"},
    {"QuorHtm", "HTML Image Map Editor", "a09", "VIVUZ"},
};

}  // namespace

const FrameKind* FrameKindOf(int editorKind) {
    // Kind 2 gives row 1, QuorPcb; kinds 0 and 10 fail the range test and give null.
    return editorKind >= kEditorText && editorKind <= kEditorImageMap ? &kFrameKinds[editorKind - kEditorText] : nullptr;
}
