// The duties of the program timer and of the hidden quick-launch window that
// need no window of their own. Each duty is a plain call, in the order the
// tick runs them, so that a test can step the timer by calling
// RunProgramTick and watch what the recording window system was asked.
#include "shell/quicklaunch.h"

#include <cstring>

#include "core/datafile.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "render/backbuffer.h"
#include "shell/cmdline.h"
#include "shell/keystrokemacro.h"
#include "core/searchtext.h"
#include "shell/startup.h"
#include "shell/trayicon.h"

WindowHandle ContextHelpWindow = nullptr;
WindowHandle MenuHelpWindow = nullptr;
// The time read at the last tick. The next tick compares its own reading with this to notice a new
// second.
LocalTime LocalTimeNow = {};
int StartUpDone = 0;

namespace {

// The window list is a ring through EditingWindowList, so a walk in either direction ends on
// coming back to that head, or at a node that is not tagged 15.
bool IsWindowNode(const Cell* node) { return node != &EditingWindowList && node->tag == 15; }

void PostTickIfOpen(WindowHandle window) {
    if (window) PostTickMessage(window);
}

// The documents a window holds that no record before it in its ring holds:
// the DataFileNodes from the record up to the next record.
void CountWindowDocuments(EditingWindow* window, int* documents, int* modified) {
    Cell* record = WindowRing(window);
    // The walk ends at the record itself when it has gone round the ring, or earlier at a member
    // tagged 0, the next record. Documents beyond that one are therefore not counted for this
    // window.
    for (Cell* member = NextMember(record); member != record && member->tag != 0; member = NextMember(member)) {
        if (member->tag != 15) continue;   // a queued file
        (*documents)++;
        if (NeedsSaving(member->link)) (*modified)++;
    }
}

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Runs the timer's duties once and answers how the tick ended: after a start into the tray, with
// the quit request, or having run to its end. The first two leave the remaining duties undone.
int RunProgramTick() {
    // The old count is tested and the new one stored, so the start-up runs on the first call alone
    // and the rest of that tick already sees 1. Unless it was a tray start, the first tick goes on
    // to the other duties.
    if (TimerTicks++ == 0) {
        int trayStart = InitialiseApplication();
        StartUpDone = 1;
        if (trayStart) return kTickInitialised;
    }

    TickSettingsWriteBack();

    LocalTime now = {};
    ReadLocalTime(&now);
    // Several ticks can fall within one second; comparing the seconds field lets the visual sound
    // age and the clocks redraw once for them all. The stored time is replaced only after the
    // comparison.
    bool newSecond = now.second != LocalTimeNow.second;
    LocalTimeNow = now;
    if (newSecond) AgeVisualSound();

    // Zero means that no count is running, so it must stay zero; a started count goes up by one
    // each tick.
    if (DragTickCounter) DragTickCounter++;

    PostTickIfOpen(CalculatorWindow);
    PostTickIfOpen(ContextHelpWindow);
    PostTickIfOpen(MenuHelpWindow);

    int windows = 0;
    // Besides posting the ticks, this walk counts the windows, which the quit test below relies
    // on.
    for (Cell* node = PrevMember(&EditingWindowList); IsWindowNode(node); node = PrevMember(node)) {
        EditingWindow* window = WindowOfNode(node);
        windows++;
        PostTickIfOpen(window->Frame);
        if (newSecond) UpdateClock(window);
    }
    RepaintUncoveredParts();

    // All three conditions must hold: no window, enough ticks since the start, and no tray icon.
    // The tick limit gives a starting program time to open its first window.
    if (windows == 0 && TimerTicks >= kQuitAfterTicks && !TrayIconShown) {
        PostProgramQuit();
        return kTickQuit;
    }

    TickKeystrokeReplay();

    // Tested for equality, so the loading happens on one tick and not on each later one.
    if (TimerTicks == kResourceLoadTick) {
        LoadSoundResources();
        LoadProgramCursors();
        TextSearchFlags = kTextSearchOtherDocuments;
    }
    return kTickRan;
}

int TakeForwardedText(uint64_t tag, const void* data, size_t size, std::string& text) {
    // Cleared before the checks, so refused data leaves an empty text and not the caller's former
    // one.
    text.clear();
    if (tag != kForwardTag || !data || size == 0) return 0;
    const char* bytes = static_cast<const char*>(data);
    // The data need not end in a zero byte: the count stops at the data's size, at the length
    // limit or at the first zero, whichever comes first. Ten bytes that hold "a.txt" and then
    // zeros give a length of 5.
    size_t length = 0;
    while (length < size && length < kForwardedTextLimit && bytes[length]) length++;
    text.assign(bytes, length);
    return 1;
}

EditingWindow* FindYoungestWindow() {
    EditingWindow* youngest = nullptr;
    uint32_t youngestAge = 0;
    for (Cell* node = NextMember(&EditingWindowList); IsWindowNode(node); node = NextMember(node)) {
        EditingWindow* window = WindowOfNode(node);
        // Unsigned subtraction keeps the age right when the tick counter wraps: created at
        // 0xFFFFFFF0 and asked at 0x10, a window is 0x20 ticks old.
        uint32_t age = TimerTicks - window->CreationTick;
        // Only a smaller age replaces the choice, so of windows created on the same tick the first
        // in the list wins.
        if (!youngest || age < youngestAge) {
            youngest = window;
            youngestAge = age;
        }
    }
    return youngest;
}

// A start forwarded soon after a window was created goes to that window; otherwise a new one is
// made that takes after the youngest. Null means that there was no text or no window could be
// made.
EditingWindow* ReceiveForwardedStart(const char* text) {
    if (!text) return nullptr;
    // Cleared before either parse, so a search text given by an earlier command line does not
    // count for this one.
    SearchTextGiven = 0;
    EditingWindow* youngest = FindYoungestWindow();
    if (youngest && TimerTicks - youngest->CreationTick < kYoungWindowTicks) {
        ParseCommandLine(youngest, text, 0);
        return youngest;
    }
    // The new window shows itself at the end of its creation, with its bars
    // and view laid out; shown later by a minimise and a restore it would be
    // laid out at no size on the way, and a window manager may carry out the
    // two steps late and out of order, leaving it so.
    EditingWindow* record = NewEditingWindowRecord(0, 1);
    if (!record) return nullptr;
    if (youngest) {
        // Only the low four bits, the editor kind, come from the youngest window: 0x12 with kind 3
        // becomes 0x13.
        record->Header.subType = uint8_t((record->Header.subType & 0xF0) | EditorKindOf(youngest));
        record->OptionFlags = youngest->OptionFlags;
        // Has to follow the copying of the flags, which would otherwise bring the bar bits back.
        if (youngest->BarsHidden) record->OptionFlags &= ~kCommandLineBarBits;
    }
    // Parsed after the inherited settings, so that the command line has the last word, and before
    // the window is created from the record.
    ParseCommandLine(record, text, 1);
    return CreateEditingWindow(record, nullptr) ? record : nullptr;
}

EditingWindow* OpenNewEditingWindow(int editorKind) {
    EditingWindow* record = NewEditingWindowRecord(editorKind, 1);
    if (!record) return nullptr;
    return CreateEditingWindow(record, nullptr) ? record : nullptr;
}

// Appends the question and answers how many characters were added. Text already in the buffer
// stays in front and is not counted.
int BuildShutdownQuestion(OutCursor& out, int windowGiven) {
    int windows = 0, documents = 0, modified = 0;
    for (Cell* node = NextMember(&EditingWindowList); IsWindowNode(node); node = NextMember(node)) {
        windows++;
        CountWindowDocuments(WindowOfNode(node), &documents, &modified);
    }
    char* start = out.at;
    auto windowCount = [&] {
        AppendText(out, windows == 1 ? "There is still " : "There are still ");
        AppendDigitWord(out, windows, 0);
        AppendText(out, windows == 1 ? " Quorvanta editing window" : " Quorvanta editing windows");
    };
    if (windows > 0 && documents > 0) {
        windowCount();
        AppendText(out, " open harboring\n");
        if (documents == 1) {
            AppendText(out, "a single data file");
            if (modified > 0) AppendText(out, " which has been modified");
        } else {
            AppendText(out, "a total of ");
            AppendDigitWord(out, documents, 0);
            AppendText(out, " data files");
            if (modified > 0) {
                AppendText(out, ", ");
                AppendDigitWord(out, modified, 0);
                AppendText(out, modified == 1 ? " of which has been modified" : " of which have been modified");
            }
        }
        AppendText(out, ".");
        if (modified > 0) AppendText(out, "\n\nIf you continue, all unsaved data will be lost.");
    } else if (windows == 0 || windowGiven) {
        AppendText(out, "You are about to terminate Quorvanta.");
    } else {
        windowCount();
        AppendText(out, " open.");
    }
    // Every wording above ends here, so the question itself is always asked.
    AppendText(out, "\n\nAre you sure?");
    return int(out.at - start);
}

int AppendClockText(OutCursor& out, const LocalTime& time) {
    char* start = out.at;
    // A visual sound takes the clock's place while it has something to show, and its length is the
    // answer.
    if (AppendVisualSound(out) > 0) return int(out.at - start);
    // Twelve-hour form: hour 0 gives 12 with am, 12 gives 12 with pm, 13 gives 1 with pm.
    int hour = time.hour % 12;
    if (hour == 0) hour = 12;
    // A blank in front of a single digit keeps the text the same length all day: five past one is
    // " 1:05pm" in an odd second, seven characters like "12:05pm".
    if (hour < 10) PutChar(out, ' ');
    AppendInt(out, hour);
    // The colon shows in odd seconds and a blank in even ones, so it blinks as the clock is
    // redrawn each second.
    PutChar(out, time.second % 2 ? ':' : ' ');
    AppendIntDigits(out, time.minute, 2);
    AppendText(out, time.hour < 12 ? "am" : "pm");
    return int(out.at - start);
}

int AppendDateTip(OutCursor& out, const LocalTime& time) {
    char* start = out.at;
    // The day counts from 0 for Sunday. A value outside the table adds no name, but the comma
    // still follows.
    if (time.dayOfWeek >= 0 && time.dayOfWeek < 7) AppendText(out, kDayNames[time.dayOfWeek]);
    AppendText(out, ", ");
    // Months count from 1 and the table from 0, so month 3 reads entry 2, March. The range test
    // keeps a zeroed time from reading before the table.
    if (time.month >= 1 && time.month <= 12) AppendText(out, kMonthNames[time.month - 1]);
    PutChar(out, ' ');
    AppendInt(out, time.day);
    AppendText(out, ", ");
    AppendInt(out, time.year);
    return int(out.at - start);
}
