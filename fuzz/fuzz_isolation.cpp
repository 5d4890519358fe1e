// Fuzz target for the flood fill, track isolation and isolation output runs
// over a small board: the input is a native data file (an input beginning
// with "#" gets a data file head in front); when it holds "\n@@" the text
// after it is the "Isolation Format" setting. The board's block, FloodFill,
// isolation and path records drive a flood fill (inputs of odd length) or a
// track isolation of both sides, then the output of every file the records
// name, kept in memory.
// Nothing may crash, hang, leave a NaN in an item or touch memory it does
// not own.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/decode.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "isolation/output.h"
#include "native_session.h"
#include "platform/posix/pause_fake.h"
#include "resources/commandcodes.rh"

namespace {

void AbortOnNaN(Cell* head) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kItemLine) {
            LineData d;
            DecodeLine(&d, m);
            if (std::isnan(d.x1) || std::isnan(d.y1) || std::isnan(d.x2) || std::isnan(d.y2)) std::abort();
        } else if (m->tag == kItemArc) {
            ArcData d;
            DecodeArc(&d, m);
            if (std::isnan(d.centerX) || std::isnan(d.centerY) || std::isnan(d.radius)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzzsession::ScratchPath("isolation", "input");
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string format;
    size_t marker = text.find("\n@@");
    if (marker != std::string::npos) {
        format = text.substr(marker + 3, 64);
        text.erase(marker);
    }
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        if (!out) std::abort();
        if (!text.empty() && text[0] == '#') std::fputs("Contents: Tavrel Version 6.0 Data File.\r\n", out);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    fuzzsession::Session s = fuzzsession::NewSession("C:\\fuzz\\board.pcb");
    if (fuzzsession::ReadWith(s, input, ReadNativeDataFile)) {
        EditingWindow* w = s.window;
        w->ActiveDataFile = s.head;
        w->DefinedBlock = FindHeaderRecord(s.head, kHeaderKeyBlockRegion);
        std::string reason;
        if (w->DefinedBlock) {
            // One run per input: isolating the thousands of hatch strokes a
            // flood fill leaves is slow rather than wrong, and would only
            // time out.
            if (size & 1) {
                w->WorkerCommand = (3u << 16) | CMD_BLOCK_FLOOD_FILL;
                if (!FloodFillSetupError(w, w->WorkerCommand, &reason)) FloodFillThread(w);
            } else {
                w->WorkerCommand = (3u << 16) | CMD_BLOCK_TRACK_ISOLATION;
                if (!TrackIsolationSetupError(w, w->WorkerCommand, &reason)) TrackIsolationThread(w);
            }
            w->WorkerCommand = 0;
            AbortOnNaN(s.head);
            IsolationOutputSettings settings;
            settings.format = ReadIsolationFormat(format.c_str());
            settings.textTool = format.empty() ? 0 : 0.01;
            IsolationOutputReport report;
            report.keepInMemory = true;
            WriteIsolationOutput(w, settings, &report);
            w->DefinedBlock = nullptr;
        }
    }
    ResetPauseFake();
    fuzzsession::EndSession(s);
    return 0;
}
