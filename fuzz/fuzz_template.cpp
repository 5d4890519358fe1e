// Fuzz target for reading a template file: the input is written into the
// target's scratch folder as a template and read by LoadTemplate into a new
// DataFile of a window, as a new document is made from a template. The
// document must come out as a native version 6 document of an editor kind
// with its head and node agreeing; it is then saved as version 6 text, read
// back with the native reader, which must give the same kind, and saved
// again, which must give the first text (but for what AbortUnlessSame
// accepts, native_session.h). Nothing may crash, hang or touch memory it
// does not own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "native_session.h"
#include "shell/resourcetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzzsession::ScratchPath("template", "Size A");
    static const std::string written = fuzzsession::ScratchPath("template", "written");
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, "C:\\fuzz\\new.pcb", 0);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    fuzzsession::Session first{window, head};
    if (LoadTemplate(head, input.c_str()) != 1) std::abort();
    int kind = DataFileKind(head);
    if (kind < 1 || kind > 9 || head->value != kFileTypeNative6) std::abort();
    if (head->link->subType != kind || head->link->value != kFileTypeNative6) std::abort();

    uint32_t answer = KindAndCode(kind, kFileTypeNative6);
    std::string text = fuzzsession::WriteSix(first, answer, written);
    fuzzsession::EndSession(first);
    // A document made from the template reopens from its saved file as
    // itself: the second save gives the first one's bytes.
    if (!text.empty()) {
        fuzzsession::Session next = fuzzsession::NewSession("C:\\fuzz\\new.pcb");
        uint32_t again = fuzzsession::ReadWith(next, written, ReadNativeDataFile);
        if (KindOf(again) != uint32_t(kind)) std::abort();
        fuzzsession::AbortUnlessSame(text, fuzzsession::WriteSix(next, again, written), fuzzsession::kMeasuredBounds);
        fuzzsession::EndSession(next);
    }
    return 0;
}
