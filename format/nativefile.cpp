// The native data file's writer and reader: the head lines, the loop over
// header records and items, and what the reader does beyond parsing each
// line (images filled from their rows, components finished and sorted,
// merges into an open document). Parsing and writing a single record is
// the record codec's.
#include "format/nativefile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/casefold.h"
#include "core/cellprepare.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/units.h"
#include "format/headerrecords.h"
#include "format/loadthreads.h"
#include "format/options.h"
#include "format/pixelrows.h"
#include "format/recordlines.h"
#include "format/recordparts.h"
#include "format/records.h"
#include "format/savethreads.h"
#include "format/textreaderparts.h"
#include "format/textreaders.h"
#include "format/version4.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/threadend.h"

namespace {

using uchar = unsigned char;

struct TypeWord {
    int kind;
    const char* written;
    const char* alsoRead;
};
const TypeWord kTypeWords[] = {
    {kEditorPcb, "PCB", nullptr},
    {kEditorSchematic, "Schematic", nullptr},
    {kEditorDrawing, "Graphics", "Drawing"},
    {kEditorEmbroidery, "Embroidery", nullptr},
    {kEditorGisMap, "GIS Map", nullptr},
    {kEditorPixel, "Pixel Array", nullptr},
    {kEditorAstro, "Astro Image", nullptr},
};

// What the text after "Contents:" and its blanks must begin with.
struct Signature {
    const char* text;
    int kind;      // 0: decided by "File Type:" or the layers
    int version;
};
const Signature kSignatures[] = {
    {"Tavrel Version 5", 0, 5},
    {"Tavrel Version 6", 0, 6},
    {"Quorvanta Version 5", kEditorDrawing, 5},
    {"Quorvanta Version 6", kEditorDrawing, 6},
};

// The defaults a new document gets before its own Units, Display and
// Gridsnaps records replace them.
const char* const kDefaultOptions[] = {
    "-gu1.000000\",25.4mm",
    "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
    "-gs25",
};

// ---- Writing

// Appends two digits with a leading zero.
void AppendTwoDigits(OutCursor& out, int n) { AppendIntDigits(out, n % 100, 2); }

// The head: contents, file name, type, date and time, each line ended by
// CR LF, with the empty lines around them.
void BuildHead(OutCursor& out, Cell* head, int kind, const LocalTime& now) {
    AppendText(out, kind < kEditorEmbroidery ? "Contents: Tavrel Version 6.0 Data File.\r\n\r\n"
                                             : "Contents: Quorvanta Version 6.0 Data File.\r\n\r\n");
    // The name part of the path; a control character in it would end the
    // line early, so it is written as "_".
    char path[1024];
    Cell* nameRecord = FindHeaderRecord(head, kHeaderKeyFileName);
    CopyRecordText(path, sizeof path, nameRecord);
    const char* name = path;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/') name = c + 1;
    AppendText(out, "File Name: ");
    for (const char* c = name; *c; c++) PutChar(out, uchar(*c) < ' ' ? '_' : *c);
    AppendText(out, "\r\nFile Type: ");
    AppendText(out, NativeFileTypeWord(kind));
    AppendText(out, "\r\nFile Date: ");
    AppendTwoDigits(out, now.month);
    PutChar(out, '/');
    AppendTwoDigits(out, now.day);
    PutChar(out, '/');
    AppendTwoDigits(out, now.year);
    AppendText(out, "\r\nFile Time: ");
    int hour = now.hour % 12;
    AppendTwoDigits(out, hour == 0 ? 12 : hour);
    PutChar(out, ':');
    AppendTwoDigits(out, now.minute);
    AppendText(out, now.hour < 12 ? " am\r\n\r\n" : " pm\r\n\r\n");
}

// True when no line of the text is longer than the reader takes whole.
bool LinesFitReader(const char* text, size_t length) {
    if (length <= size_t(kFileLineMaxLength)) return true;
    size_t run = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] == '\r' || text[i] == '\n') run = 0;
        else if (++run > size_t(kFileLineMaxLength)) return false;
    }
    return true;
}

// Text formatted on a helper thread, kept in chunks that are each written
// to the file as they stand: a chunk is never moved to grow, and no byte is
// copied again on its way to the file.
struct ChunkedText {
    std::vector<std::string> chunks;
};

// A chunk holds a good many records, and stays below the size from which
// the allocator maps fresh memory for each block, so that the chunks a save
// frees serve the next ones without new pages.
// A text's first chunk is smaller: most pieces of items hold a few records
// of some 80 bytes, and a chunk is all reserved before it is written.
constexpr size_t kTextChunkSize = size_t(96) << 10;
constexpr size_t kFirstTextChunkSize = size_t(16) << 10;

void AppendChunked(ChunkedText& text, const char* bytes, size_t count) {
    if (text.chunks.empty() || text.chunks.back().capacity() - text.chunks.back().size() < count) {
        size_t size = text.chunks.empty() ? kFirstTextChunkSize : kTextChunkSize;
        text.chunks.emplace_back();
        text.chunks.back().reserve(std::max(size, count));
    }
    text.chunks.back().append(bytes, count);
}

// Where the item records go: straight into the file, or appended to a text
// that is written later (records formatted on a helper thread). `line` is
// the buffer each record is built in.
struct RecordSink {
    BufferedFile* file;   // null: to `text`
    ChunkedText* text;
    char* line;
    size_t lineSize;
};

RecordSink FileSink(BufferedFile* file) { return RecordSink{file, nullptr, file->line, sizeof file->line}; }

bool PutBytes(RecordSink& sink, const char* bytes, size_t count) {
    if (sink.file) return WriteFileBytes(sink.file, bytes, int64_t(count)) != 0;
    AppendChunked(*sink.text, bytes, count);
    return true;
}

// Ends the text built in the sink's line buffer with CR LF and writes it.
bool WriteLineBuffer(RecordSink& sink, OutCursor& out) {
    if (!PutWhole(out, "\r\n", 2)) return false;
    size_t length = size_t(out.at - sink.line);
    return LinesFitReader(sink.line, length) && PutBytes(sink, sink.line, length);
}

// The image a PixelArray is written with as rows, or null for the record
// line alone. Decoding carries out a pending turn or mirror, which the
// record has no field for; it must come before the record is formatted, so
// that the record's Width and Height are those of the rows.
PixelBuffer* RowsToWrite(Cell* item, int kind) {
    PixelArrayData data;
    DecodePixelArray(&data, item);
    PixelBuffer* image = data.image;
    if (!image) return nullptr;
    bool changed = image->state != kBufferStateNew;
    return kind < kEditorEmbroidery || changed || (image->flags & kPixelRowsEmbedded) ? image : nullptr;
}

// A PixelArray's record, built in the sink's line buffer up to `out`, with
// its image's row lines, appended to a text sink: measured first, as the
// rows of a large image take far more than a line.
bool PutPixelRows(RecordSink& sink, const OutCursor& out, const PixelBuffer* image) {
    std::string record(sink.line, size_t(out.at - sink.line));
    int64_t count = FormatPixelRows(image, sink.line, sink.lineSize, {kPixelRowsMeasure, nullptr, nullptr});
    if (count == 0) return false;
    std::string text = record;
    text.resize(record.size() + size_t(count) + 1);
    if (FormatPixelRows(image, text.data(), text.size(), {kPixelRowsKeep, nullptr, nullptr}) != count) return false;
    text.pop_back();   // the NUL after the last row
    return PutBytes(sink, text.data(), text.size());
}

// Writes one item record (with its "FillMore" lines or image rows).
bool WriteItem(RecordSink& sink, Cell* context, Cell* item, int kind, LayerRefCache* cache,
               const LayerRenumbering* map, std::string& scratch) {
    PixelBuffer* rows = ItemKind(item) == kItemPixelArray ? RowsToWrite(item, kind) : nullptr;
    OutCursor out = OutCursorOf(sink.line, sink.lineSize);
    int length = WriteElementRecord(context, item, out, 0.0, 0.0, 0, cache, map);
    if (out.truncated) {
        // A long fill or text: built in a string, then written whole when
        // each of its lines still fits a file line.
        length = WriteElementString(context, item, scratch, 0.0, 0.0, 0, cache, map);
        if (length == 0) return false;
        scratch += "\r\n";
        return LinesFitReader(scratch.data(), scratch.size()) && PutBytes(sink, scratch.data(), scratch.size());
    }
    if (length == 0) return true;   // a record left out
    if (rows) return sink.file ? WritePixelRows(sink.file, rows) == 1 : PutPixelRows(sink, out, rows);
    return WriteLineBuffer(sink, out);
}

// Items from this many on are formatted on helper threads, in pieces of
// about kItemsAPiece; fewer are not worth starting threads for. Pieces are
// small: the file is written a piece at a time, in order, so the writing
// waits for the first piece and then keeps pace with the formatting, and a
// run of long records (fills of many vertices) makes a piece slow. Not
// smaller either: each is cut under the one lock, and with pieces of 128
// the threads spent more time waking one another at that lock than a
// piece four times the size keeps the writing waiting.
constexpr size_t kLeastThreadedItems = 16384;
constexpr size_t kItemsAPiece = 512;
constexpr int kMostSaveThreads = 8;

// A run of items formatted on a helper thread: its text, and whether every
// record of it was written (the text then ends with the failed one's
// predecessor, as a file written record by record would).
struct ItemPiece {
    ChunkedText text;
    bool whole = true;
    // Set when `text` and `whole` are final, which it publishes; from then
    // on only the writing thread touches the piece.
    std::atomic<bool> done{false};
};

// Whether the document has at least `least` items from the member on,
// counted up to that many.
bool HasItems(Cell* member, bool more, size_t least) {
    size_t count = 0;
    for (; more && count < least; more = NextItem(member)) count++;
    return count >= least;
}

int SaveHelperCount() {
    int n = SaveThreadCount > 0 ? SaveThreadCount : int(std::thread::hardware_concurrency());
    return std::clamp(n, 1, kMostSaveThreads);
}

// Formats the items from the member on, on helper threads, and writes them
// to the file in order as they are done; answers false once a record or a
// write failed, having written what the record by record loop would have
// written before it. The helpers, and the writing thread whenever the
// next piece to write is not done, cut the pieces as they take them, each
// walking the list for the next piece under the lock and then formatting
// the items it has just read, so no thread walks the whole list first. A
// PixelArray, whose pending turn is carried out as it is written and whose
// rows go straight to the file, ends the threaded part: `member` and
// `more` are then left on it for the record by record loop (`more` is
// false when every item was written). The records are only read
// meanwhile: the writers keep their state (the layer name cache, the line
// buffer) per thread.
bool WriteItemsOnThreads(BufferedFile* file, Cell* context, Cell*& member, bool& more, int kind, Cell* head,
                         const LayerRenumbering* map) {
    std::deque<ItemPiece> pieces;   // guarded by `lock`; a piece stays where it is made
    bool walked = false;            // the last piece is cut; guarded by `lock`
    // The piece the writing thread sleeps for, or none; set under `lock`.
    constexpr size_t kNone = SIZE_MAX;
    std::atomic<size_t> wanted{kNone};
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::condition_variable changed;   // only the writing thread waits on it
    // What a thread formats with, its own. The save's constants are copied
    // in: read for every record from the writing thread's frame, they would
    // share their memory with what that thread keeps changing, and each read
    // would wait for the memory to come over from its core.
    struct Formatter {
        Formatter(Cell* dataFile, Cell* context, int kind, const LayerRenumbering* map)
            : context(context), kind(kind), map(map), cache{dataFile, 0, 0, {}, {}} {}
        Cell* context;
        int kind;
        const LayerRenumbering* map;
        std::unique_ptr<char[]> line{new char[kFileLineSize]};   // only the part a record uses is touched
        std::string scratch;
        LayerRefCache cache;
    };
    // Cuts the next piece and formats it; false when none was left or one
    // has failed. The writing thread is woken only when the piece it waits
    // for is done or the last one is cut: a wake for every piece would cost
    // it a switch each time on a busy machine.
    auto formatPiece = [&](Formatter& f) {
        if (failed.load(std::memory_order_relaxed)) return false;
        ItemPiece* piece;
        size_t index;
        // Formatted into the thread's own text and handed over at the end:
        // the pieces lie side by side, and a store into one for every
        // record would pull the memory of those other threads work on to
        // and fro between the cores.
        ChunkedText text;
        // The walk and the formatting keep their place in locals for the
        // same reason, and the piece is written once.
        Cell* first;
        size_t count = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (walked) return false;
            index = pieces.size();
            piece = &pieces.emplace_back();
            first = member;
            Cell* at = first;
            bool left = more;
            for (; left && count < kItemsAPiece; left = NextItem(at)) {
                if (ItemKind(at) == kItemPixelArray) break;
                count++;
            }
            member = at;
            more = left;
            walked = !more || count < kItemsAPiece;
            if (walked) changed.notify_one();
        }
        RecordSink sink{nullptr, &text, f.line.get(), kFileLineSize};
        Cell* item = first;
        bool whole = true;
        for (size_t k = 0; k < count && whole; k++, NextItem(item))
            whole = WriteItem(sink, f.context, item, f.kind, &f.cache, f.map, f.scratch);
        if (!whole) failed.store(true, std::memory_order_relaxed);
        // Done without the lock, which a finished piece would otherwise take
        // once more, and wait for whenever another thread holding it is
        // preempted. The writing thread sets `wanted` before it looks at
        // `done` and sleeps, this one sets `done` before it looks at
        // `wanted` (both in one order for every thread): either the
        // writing thread sees the piece done, or this one sees it waiting
        // and wakes it, under the lock so that the wake cannot come between
        // its look and its sleep.
        piece->text = std::move(text);
        piece->whole = whole;
        piece->done.store(true);
        if (wanted.load() == index) {
            std::lock_guard<std::mutex> hold(lock);
            changed.notify_one();
        }
        return true;
    };
    // Helpers start helpers: the writing thread starts the first and goes
    // on with the first piece at once, and helper k starts helpers 2k + 1
    // and 2k + 2 before it formats. Started one after another, the last of
    // eight would begin many starts late on a busy machine, and the writing
    // would wait as long. Helper k's thread is kept in slot k, which only
    // its starter sets and joins; the slots never move.
    std::vector<std::thread> helpers(static_cast<size_t>(SaveHelperCount()));
    auto start = [&](auto& self, size_t k) -> void {
        if (k >= helpers.size()) return;
        try {
            helpers[k] = std::thread([&self, &helpers, &formatPiece, head, context, kind, map, k] {
                ThreadEndGuard ending;
                for (size_t child : {2 * k + 1, 2 * k + 2}) self(self, child);
                Formatter f(head, context, kind, map);
                while (formatPiece(f)) {}
                for (size_t child : {2 * k + 1, 2 * k + 2})
                    if (child < helpers.size() && helpers[child].joinable()) helpers[child].join();
            });
        } catch (const std::system_error&) {
            // Fewer helpers: the writing thread formats what they leave.
        }
    };
    start(start, 0);
    // The writing thread formats pieces too whenever the next one to write
    // is not done (at the start, while the helpers cut their first ones, or
    // when they fall behind or no helper could be started), and waits only
    // once there is nothing left to cut.
    Formatter own(head, context, kind, map);
    bool whole = true;
    for (size_t i = 0; whole; i++) {
        ItemPiece* piece;
        {
            std::unique_lock<std::mutex> hold(lock);
            auto ready = [&] { return (i < pieces.size() && pieces[i].done) || (walked && i >= pieces.size()); };
            while (!ready()) {
                if (!walked && !failed.load(std::memory_order_relaxed)) {
                    hold.unlock();
                    bool cut = formatPiece(own);
                    hold.lock();
                    if (cut) continue;
                }
                // Every piece up to a failed one is cut, and is done in the end.
                wanted.store(i);
                changed.wait(hold, ready);
                wanted.store(kNone);
            }
            if (i >= pieces.size()) break;
            piece = &pieces[i];
        }
        for (std::string& chunk : piece->text.chunks) {
            whole = whole && WriteFileDirect(file, chunk.data(), int64_t(chunk.size()));
            std::string().swap(chunk);
        }
        whole = whole && piece->whole;
    }
    // A failure ends the loop early; the helpers stop after their pieces.
    failed.store(true);
    if (helpers[0].joinable()) helpers[0].join();   // each helper joins those it started
    return whole;
}

// ---- Reading

// A board's file holds about 10 bytes for each Cell its document takes
// (coordinates of 5 to 8 characters and their separators, a record line for
// each item); a little more is assumed, so that a file of image rows or long
// texts, which take fewer cells, does not make the pool much larger than
// the load needs.
constexpr int64_t kNativeFileBytesPerCell = 12;

// The top-level Components right after the header records (the run that
// InsertComponentSorted keeps in order) as the reader needs them to place
// each finished component as InsertComponentSorted would, without walking
// the run for every one: the first Component whose key is greater than a
// given key is always one whose key is greater than the keys of all before
// it, so the run's "records" (each key above every key before it, kept in
// list order and so in key order) are all that must be searched.
struct ComponentRun {
    bool built;
    Cell* last;                           // the run's last Component, null while it is empty
    Cell* closedBy;                       // the member that ends the run for good, once known
    std::map<std::string, Cell*> records; // key -> Component
};

std::string KeyOf(Cell* component) {
    std::string key(size_t(kComponentSortKeySize), ' ');
    ComponentSortKey(component, key.data());
    return key;
}

// Adds a Component that has joined the run at its end or before `next`,
// the record it was put before (records.end() for the end).
void NoteJoined(ComponentRun& run, const std::string& key, Cell* component,
                std::map<std::string, Cell*>::iterator next) {
    bool above = next == run.records.begin() || std::prev(next)->first < key;
    if (above) run.records.emplace_hint(next, key, component);
}

// The member after the run (header records passed over).
Cell* RunEnd(ComponentRun& run, Cell* head) {
    if (run.closedBy) return run.closedBy;
    Cell* m = NextMember(run.last ? run.last : head);
    while (m != head && m->tag == kTagHeaderRecord) m = NextMember(m);
    return m;
}

void BuildRun(ComponentRun& run, Cell* head, Cell* exclude) {
    run.built = true;
    for (Cell* m = NextMember(head); m != head && m != exclude; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (m->tag != kItemComponent) {
            run.closedBy = m;
            break;
        }
        std::string key = KeyOf(m);
        NoteJoined(run, key, m, run.records.end());
        run.last = m;
    }
}

// A top-level component has just been finished at the end of the list: when
// the member before it is a Component whose key is greater, it goes where
// InsertComponentSorted puts it.
void PlaceComponent(ComponentRun& run, Cell* head, Cell* component) {
    if (!run.built) BuildRun(run, head, component);
    // Keys are built only where they are compared: most components follow
    // an item of another kind and join no run.
    Cell* before = PrevMember(component);
    bool afterComponent = component->tag == kItemComponent && before != head && ItemKind(before) == kItemComponent;
    std::string key = afterComponent ? KeyOf(component) : std::string();
    bool move = afterComponent && KeyOf(before) > key;
    if (!move) {
        Cell* end = RunEnd(run, head);
        if (end == component) {
            if (!afterComponent) key = KeyOf(component);
            NoteJoined(run, key, component, run.records.end());
            run.last = component;
        } else if (end != head) {
            run.closedBy = end;
        }
        return;
    }
    ListUnlink(component);
    Cell* end = RunEnd(run, head);
    if (end != head) run.closedBy = end;
    auto next = run.records.upper_bound(key);
    ListInsertBefore(component, next != run.records.end() ? next->second : end);
    if (next == run.records.end()) run.last = component;
    NoteJoined(run, key, component, next);
}

struct NativeReader {
    RecordLineRun lines;  // head, cursor, record run, image rows, object lines
    bool merge;           // read into a document that has its set-up already
    int layersSeen;       // Layer record lines met so far
    int kind;             // EditorKind found so far, 0 undecided
    ComponentRun components;
    bool ended;           // the END OF FILE line was read
    bool unitsAfterItems; // a Units record came after items
    bool kindChangedMeasure; // a File Type line changed how components are measured
    bool recordRead;      // a record line was read (a part's reader)
};

int ExtentsMode(const NativeReader& r) { return r.kind < kEditorDrawing ? 0 : 2; }

// The document's kind: the one the text gave, else told by its layers.
int KindRead(const NativeReader& r) {
    return r.kind ? r.kind : IsSchematicDocument(r.lines.head) ? kEditorSchematic : kEditorPcb;
}

// A "File Type:" head line; the others tell nothing the reader needs.
void ReadHeadLine(NativeReader& r, const char* line, const char* colon) {
    if (!WordEqualsNoCase(line, size_t(colon - line), "File Type")) return;
    const char* word = colon + 1;
    if (*word) word++;   // the character after the colon is always passed over
    while (*word == ' ') word++;
    int kind = NativeFileKindOfWord(word);
    if (!kind) return;
    int mode = ExtentsMode(r);
    r.kind = kind;
    r.kindChangedMeasure = r.kindChangedMeasure || ExtentsMode(r) != mode;
}

// Forgets what points into items about to be released.
void ForgetItems(NativeReader& r) { ForgetRunItems(&r.lines); }

// The end of a component: pads in pin order, bounds measured, an empty
// component dropped, a top-level one placed among the components.
void FinishComponent(NativeReader& r, Cell* component, Cell* next) {
    SortPadsByPin(component->link);
    if (ComponentExtents(component, nullptr, ExtentsMode(r)) == 0) {
        ForgetItems(r);
        ReleaseCellTree(component);
        return;
    }
    if (next == r.lines.head) PlaceComponent(r.components, r.lines.head, component);
}

// Writes the header records from the member on, leaving `member` and `more`
// on the first item; Signal and Pin records are left out, as the items make
// them again. `written` (when given) receives the records written. False
// once a record does not fit a line or a write failed.
bool WriteHeaderRecords(RecordSink& sink, Cell* context, Cell* head, Cell*& member, bool& more,
                        const LayerRenumbering* map, std::vector<Cell*>* written) {
    for (; more && member->tag == kTagHeaderRecord; more = NextItem(member, head)) {
        uint16_t key = CellKey(member);
        if (key == kHeaderKeySignal || key == kHeaderKeyPin) continue;
        OutCursor out = OutCursorOf(sink.line, sink.lineSize);
        int length = WriteHeaderRecord(context, member, out, 2, map);
        if (out.truncated || (length > 0 && !WriteLineBuffer(sink, out))) return false;
        if (length > 0 && written) written->push_back(member);
    }
    return true;
}

void ReadRecordLine(NativeReader& r, uint16_t code, const char* line, const char* fields, int64_t bytesLeft) {
    r.lines.rows = PixelRowReader{};   // rows belong only to the record right before them
    SettleObjectLines(&r.lines, code);
    if ((code & 0xFF) == kTagHeaderRecord) {
        if (code == kHeaderKeyLayer) r.layersSeen++;
        if (code == kHeaderKeyUnits && !r.merge) {
            Cell* last = PrevMember(r.lines.head);
            r.unitsAfterItems = r.unitsAfterItems || r.lines.cursor != r.lines.head ||
                                (last != r.lines.head && last->tag != kTagHeaderRecord);
        }
        if (r.merge) {
            // Merged into a document, a layer is found or added by its name.
            if (code == kHeaderKeyLayer && r.layersSeen > 1) {
                r.lines.run.fill = r.lines.run.outlineEnd = nullptr;
                ParseHeaderRecord(r.lines.head, code, fields, &r.lines.run.tables);
            }
            return;
        }
    }
    Cell* cursor = r.lines.cursor;
    Cell* before = PrevMember(cursor);
    r.lines.cursor = ParseKeywordRecord(r.lines.head, cursor, code, fields, 0.0, 0.0, 0, 1, &r.lines.run);
    Cell* made = PrevMember(cursor) != before ? PrevMember(cursor) : nullptr;
    switch (code) {
    case kRecordLine:
    case kRecordFill: DropLineWhoseEndsMeet(&r.lines, code, made); break;
    case kRecordPixelArray: StartRecordRows(&r.lines, made, line, bytesLeft); break;
    case kRecordEndComp:
        if (r.lines.cursor != cursor) FinishComponent(r, cursor->link, r.lines.cursor);
        break;
    default: break;
    }
}

// One line of the text after the head lines' start: an embedded line, the
// END OF FILE line, a head line or a record line. `bytesLeft` bounds the
// image a record may start.
void ReadTextLine(NativeReader& r, const char* line, int64_t bytesLeft) {
    bool closedComponent = false;
    // A component that object lines end is measured as one an EndComp line
    // ends, as a save writes it.
    r.lines.objects.extentsMode = ExtentsMode(r);
    if (ReadEmbeddedLine(&r.lines, line, &closedComponent)) {
        if (closedComponent) r.components = ComponentRun{};
        return;
    }
    const char* colon = std::strchr(line, ':');
    if (!colon) {
        if (std::strncmp(line, kEndOfFileLine, sizeof kEndOfFileLine - 1) == 0) r.ended = true;
        return;
    }
    if (colon[1] != ':') {
        ReadHeadLine(r, line, colon);
        return;
    }
    uint16_t record = FindRecordKeyword(line, size_t(colon - line));
    if (record) ReadRecordLine(r, record, line, colon + 2, bytesLeft);
}

// The Component whose inner list holds the member; null at the top. A
// template's DataFile head has no kind yet while it is read, which makes it
// look like a Component's list head.
Cell* ComponentAround(Cell* head, Cell* member) {
    Cell* ringHead = RingHead(member);
    return ringHead && ringHead != head && IsComponentListHead(ringHead) ? ringHead->link : nullptr;
}

// Top-level items dropped after the last line may leave Components next to
// each other that were read apart, and so were left where they stood; a
// save writes them as neighbours, and reopening places each as it ends. The
// items are placed again here as a reader meets them, in their order.
void PlaceComponentsAgain(NativeReader& r) {
    Cell* head = r.lines.head;
    std::vector<Cell*> items;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) items.push_back(m);
    for (Cell* item : items) ListUnlink(item);
    r.components = ComponentRun{};
    for (Cell* item : items) {
        ListInsertBefore(item, head);
        if (ItemKind(item) == kItemComponent) PlaceComponent(r.components, head, item);
    }
}

// Components ended before the last line were measured by the rules of the
// kind known then, while a save writes the File Type first, so reopening it
// measures them by the last one. When a File Type line changed how
// components are measured, each is measured again, or dropped when nothing
// is left of it, as its EndComp line would have it.
void MeasureComponentsAgain(NativeReader& r) {
    Cell* head = r.lines.head;
    std::vector<Cell*> closed;   // components in the order their lists end: inner ones first
    for (Cell* m = head; NextItem(m, head);)
        if (IsComponentListHead(m)) closed.push_back(m->link);
    bool droppedAtTop = false;
    for (Cell* component : closed) {
        if (ComponentExtents(component, nullptr, ExtentsMode(r)) != 0) continue;
        droppedAtTop = droppedAtTop || !ComponentAround(head, component);
        ForgetItems(r);
        ReleaseCellTree(component);
    }
    if (droppedAtTop) PlaceComponentsAgain(r);
}

void StartReader(NativeReader& r, Cell* dataFile) {
    r.lines.head = dataFile;
    r.lines.cursor = dataFile;
    r.lines.run.form = kRecordFormFile;
    r.merge = !ApplyNewDocumentDefaults(dataFile);
}

// ---- The item lines of a large file, read in parts on helper threads
//
// Past its first item, a large file is cut into parts that end right after a
// line end (never before a FillMore line, which continues the fill before
// it), and helper threads read each part into a ring of its own; the
// rings are joined to the DataFile in file order. A part is read into a view
// of the document's header records instead of the DataFile: a head and a
// cell for each record, copies that share the records' chains, which
// nothing changes while the parts are read. A line that adds a record to
// the document's tables (a layer, a font, a signal or a pin it lacks) adds
// it to the view, where it shows. Such a part, and one holding a line whose
// reading depends on the lines before the part or leaves a state behind
// (header records, head lines, components, images, object lines, the END
// OF FILE line, a FillMore line whose fill lies before the part), is not
// joined: the reading thread reads the file line by line from its start,
// as a small file is read, so the document is what that reading makes.
constexpr int64_t kLeastPartedBytes = int64_t(4) << 20;   // smaller files are read on the reading thread
constexpr int kMostLoadThreads = 8;

int LoadHelperCount() {
    int n = LoadThreadCount > 0 ? LoadThreadCount : int(std::thread::hardware_concurrency());
    return std::clamp(n, 1, kMostLoadThreads);
}

// A part as the reading thread hands it out.
struct LinePart {
    BufferedFile* bytes;   // the part's bytes, in the buffer of a record with no file open
    size_t order;          // its place in the file
};

// A part as a helper read it.
struct PartRead {
    size_t order;
    Cell* view;               // the view's head: the record views, then the part's items
    std::vector<Cell*> records;   // the record views, in order
    bool recordRead;          // a record line was read, which leaves the fill below
    Cell* fill;               // the fill a FillMore line after the part continues, and its last vertex cell
    Cell* outlineEnd;
};

// Shared by the reading thread and the helpers; the fields below `lock` are
// guarded by it. The DataFile and its records are only read meanwhile.
struct PartReading {
    Cell* head;
    std::vector<Cell*> records;   // the DataFile's header records
    bool merge;
    int kind;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<BufferedFile*> empty;   // records waiting to take a part
    std::deque<LinePart> waiting;       // parts waiting for a helper
    std::vector<PartRead> read;         // the parts read whole, in any order
    size_t firstRefused = SIZE_MAX;     // the first part that is not joined
    bool finished = false;              // no more parts will come
};

// Frees the record views of a part (their chains are the records') and
// leaves the rest of its ring.
void DropRecordViews(PartRead& part) {
    for (Cell* view : part.records) {
        ListUnlink(view);
        view->link = nullptr;
        FreeCell(view);
    }
    part.records.clear();
}

// Releases what a part read and its view.
void ReleasePartRead(PartRead& part) {
    DropRecordViews(part);
    ReleaseCellTree(part.view);   // every member; the head stays
    part.view->link = nullptr;
    FreeCell(part.view);
    part.view = nullptr;
}

// A view of the DataFile's header records for one part; false when the pool
// gave out (nothing is then held).
bool StartPartView(const PartReading& p, PartRead& part) {
    part.view = AllocCell();
    if (!part.view) return false;
    *part.view = *p.head;
    MakeRingOfOne(part.view);
    for (Cell* record : p.records) {
        Cell* view = AllocCell();
        if (!view) {
            ReleasePartRead(part);
            return false;
        }
        *view = *record;
        ListInsertBefore(view, part.view);
        part.records.push_back(view);
    }
    return true;
}

// Reads one line of a part as ReadTextLine reads it; false when the line
// cannot be read apart from the lines before the part, or changes what the
// lines after it read.
bool ReadPartLine(NativeReader& w, const char* line) {
    if (ReadEmbeddedLine(&w.lines, line)) return false;   // an object line (rows follow only an image)
    const char* colon = std::strchr(line, ':');
    if (!colon) return std::strncmp(line, kEndOfFileLine, sizeof kEndOfFileLine - 1) != 0;
    if (colon[1] != ':') return false;   // a head line
    uint16_t code = FindRecordKeyword(line, size_t(colon - line));
    switch (code) {
    case 0:                // no record: passed over
        return true;
    case kRecordLine:
    case kRecordFill:
    case kRecordArc:
    case kRecordSpiral:
    case kRecordPad:
    case kRecordVia:
    case kRecordText:
        break;
    case kRecordFillMore: {   // continues the item before it, which must be the part's own
        Cell* before = PrevMember(w.lines.cursor);
        if (before == w.lines.head || before->tag == kTagHeaderRecord) return false;
        break;
    }
    default:               // header records, components, images
        return false;
    }
    ReadRecordLine(w, code, line, colon + 2, 0);
    w.recordRead = true;
    return true;
}

// Reads the part's lines into `read`, whose view it starts; false, with
// nothing held, when the part is not to be joined.
bool ReadLinePart(const PartReading& p, BufferedFile* bytes, PartRead& read) {
    if (!StartPartView(p, read)) return false;
    NativeReader w = {};
    w.lines.head = read.view;
    w.lines.cursor = read.view;
    w.lines.run.form = kRecordFormFile;
    w.merge = p.merge;
    w.kind = p.kind;
    bool alone = true;
    while (alone && ReadFileLine(bytes) > 0) alone = ReadPartLine(w, bytes->line);
    // A record a line made in the tables: the document lacks it.
    size_t records = 0;
    for (Cell* m = NextMember(read.view); m != read.view; m = NextMember(m))
        if (m->tag == kTagHeaderRecord) records++;
    if (!alone || records != read.records.size()) {
        ReleasePartRead(read);
        return false;
    }
    read.recordRead = w.recordRead;
    read.fill = w.lines.run.fill;
    read.outlineEnd = w.lines.run.outlineEnd;
    return true;
}

void ReadLineParts(PartReading* reading) {
    PartReading& p = *reading;
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.changed.wait(hold, [&] { return !p.waiting.empty() || p.finished; });
        if (p.waiting.empty()) return;
        LinePart part = p.waiting.front();
        p.waiting.pop_front();
        bool wanted = part.order < p.firstRefused;   // none after a refused one is joined
        hold.unlock();
        PartRead read{part.order, nullptr, {}, false, nullptr, nullptr};
        bool joined = wanted && ReadLinePart(p, part.bytes, read);
        hold.lock();
        if (joined) p.read.push_back(std::move(read));
        else p.firstRefused = std::min(p.firstRefused, part.order);
        p.empty.push_back(part.bytes);
        p.changed.notify_all();
    }
}

// A FillMore line continues the fill before it: no part begins with one.
constexpr char kFillMoreStart[] = "FillMore";

// True when the bytes buffered at the file's position begin a FillMore
// line, or are too few to tell.
bool MayContinueFill(const BufferedFile* file) {
    const size_t length = sizeof kFillMoreStart - 1;
    return file->count - file->position < int(length) ||
           std::memcmp(file->buffer + file->position, kFillMoreStart, length) == 0;
}

// True when the document's last member is an item at its top level, with
// the cursor after it.
bool EndsWithTopItem(const RecordLineRun& l) {
    Cell* last = PrevMember(l.head);
    return l.cursor == l.head && last != l.head && last->tag != kTagHeaderRecord;
}

// True when the reader, having just read an item at the top level of a
// document without signals and pins, may read the rest of the file in
// parts: nothing it carries reaches past the line (an image's rows, object
// lines). `remaining` is the bytes of the file left to read.
bool MayReadInParts(const NativeReader& r, int64_t remaining) {
    const RecordLineRun& l = r.lines;
    return remaining >= (LoadPartBytes > 0 ? 1 : kLeastPartedBytes) && !l.rows.image && !l.objects.fill &&
           !l.objects.last && !l.objects.order && !l.objects.pointLine &&
           !FindHeaderRecord(l.head, kHeaderKeySignal) && !FindHeaderRecord(l.head, kHeaderKeyPin);
}

// Reads the rest of the file in parts on helper threads (see above) and
// joins what they read to the DataFile. The file is left at the start of
// the first part not joined, or at its end when every part was.
void ReadLinesInParts(NativeReader& r, BufferedFile* file) {
    PartReading p;
    p.head = r.lines.head;
    p.merge = r.merge;
    p.kind = r.kind;
    for (Cell* m = NextMember(p.head); m != p.head; m = NextMember(m))
        if (m->tag == kTagHeaderRecord) p.records.push_back(m);
    const int helperCount = LoadHelperCount();
    // A record for each helper and one that this thread cuts the next part
    // into meanwhile.
    for (int i = 0; i <= helperCount; i++)
        if (BufferedFile* record = NewBufferedFile()) p.empty.push_back(record);
    std::vector<std::thread> helpers;
    for (int i = 0; i < helperCount && !p.empty.empty(); i++) {
        try {
            helpers.emplace_back([&p] {
                ThreadEndGuard ending;
                ReadLineParts(&p);
            });
        } catch (const std::system_error&) {
            break;   // fewer helpers, or none: then every part is read line by line
        }
    }
    const int most = LoadPartBytes > 0 ? std::min(LoadPartBytes, kFileBufferSize) : kFileBufferSize;
    std::vector<int64_t> starts{file->offset - file->count + file->position};   // each part's file offset
    std::vector<unsigned char> carry;
    for (size_t order = 0; !helpers.empty(); order++) {
        BufferedFile* part;
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.changed.wait(hold, [&] { return !p.empty.empty() || p.firstRefused < order; });
            if (p.firstRefused < order) break;
            part = p.empty.back();
            p.empty.pop_back();
        }
        bool cut = CutLinePiece(file, part, carry, most, kFillMoreStart);
        std::lock_guard<std::mutex> hold(p.lock);
        if (!cut || part->count == 0) {   // a line longer than a part, or the file's end
            p.empty.push_back(part);
            break;
        }
        p.waiting.push_back(LinePart{part, order});
        starts.push_back(starts.back() + part->count);
        p.changed.notify_one();
    }
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.finished = true;
        p.changed.notify_all();
    }
    for (std::thread& helper : helpers) helper.join();
    for (BufferedFile* record : p.empty) FreeBufferedFile(record);

    std::sort(p.read.begin(), p.read.end(), [](const PartRead& a, const PartRead& b) { return a.order < b.order; });
    size_t joined = 0;
    for (PartRead& part : p.read) {
        if (part.order != joined || joined >= p.firstRefused) {
            ReleasePartRead(part);
            continue;
        }
        DropRecordViews(part);
        ListAppendRing(r.lines.head, part.view);
        part.view->link = nullptr;
        FreeCell(part.view);
        if (part.recordRead) {
            r.lines.run.fill = part.fill;
            r.lines.run.outlineEnd = part.outlineEnd;
        }
        joined++;
    }
    LoadPartsJoined.store(int32_t(joined), std::memory_order_relaxed);
    // The line by line reading goes on after the last part joined.
    int64_t resume = starts[std::min(joined, starts.size() - 1)];
    if (resume != file->offset - file->count + file->position) SeekFile(file, resume);
}

void FinishText(NativeReader& r);

// Reads the text's lines as a file's are read: each ends at LF, CR LF or a
// lone CR.
void ReadTextLines(NativeReader& r, const std::string& text) {
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        line.assign(text, at, end - at);
        int64_t left = int64_t(text.size() - at);
        at = end;
        if (at < text.size() && text[at] == '\r') at++;
        if (at < text.size() && text[at] == '\n') at++;
        ReadTextLine(r, line.c_str(), left);
    }
}

// After the last line: object lines settled, and components the text left
// open ended with it, as EndComp lines would end them: a save writes those
// lines, and reading them measures the bounds, so bounds left as the text
// gave them would change on reopening.
void FinishText(NativeReader& r) {
    SettleObjectLines(&r.lines, 0);
    while (r.lines.cursor != r.lines.head && IsComponentListHead(r.lines.cursor)) {
        Cell* component = r.lines.cursor->link;
        r.lines.cursor = NextMember(component);
        FinishComponent(r, component, r.lines.cursor);
    }
    if (r.unitsAfterItems) {
        // A Units record read after items changes how those items are
        // written: a length is written in its unit's new entry, to its own
        // decimals, and reads back as another length (and a component
        // measured from the first, as other bounds). Saves write their Units
        // first.
        ForgetItems(r);
        ReadOwnSaveAgain(r.lines.head, KindRead(r));
    } else if (r.kindChangedMeasure) {
        MeasureComponentsAgain(r);
    }
}

// The signature's version, with its kind in `kind`; 0 when the first bytes
// are not a data file's.
int RecogniseHead(const BufferedFile* file, int* kind) {
    const char* bytes = reinterpret_cast<const char*>(file->buffer) + file->position;
    size_t count = file->count > file->position ? size_t(file->count - file->position) : 0;
    constexpr size_t kContentsLength = 9;
    if (count < kContentsLength || std::memcmp(bytes, "Contents:", kContentsLength) != 0) return 0;
    size_t at = kContentsLength;
    while (at < count && bytes[at] == ' ') at++;
    for (const Signature& s : kSignatures) {
        size_t length = std::strlen(s.text);
        if (count - at >= length && std::memcmp(bytes + at, s.text, length) == 0) {
            *kind = s.kind;
            return s.version;
        }
    }
    return 0;
}

}  // namespace

int32_t SaveThreadCount = 0;
int32_t LoadThreadCount = 0;
int32_t LoadPartBytes = 0;
std::atomic<int32_t> LoadPartsJoined{0};

const char* NativeFileTypeWord(int editorKind) {
    for (const TypeWord& w : kTypeWords)
        if (w.kind == editorKind) return w.written;
    return "Unknown";
}

int NativeFileKindOfWord(const char* word) {
    if (!word) return 0;
    size_t length = std::strlen(word);
    for (const TypeWord& w : kTypeWords)
        if (WordEqualsNoCase(word, length, w.written) || (w.alsoRead && WordEqualsNoCase(word, length, w.alsoRead)))
            return w.kind;
    return 0;
}

uint32_t WriteNativeDataFile(EditingWindow* window, BufferedFile* file, uint32_t value, const LocalTime& now) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !file) return 0;
    int kind = int(KindOf(value)) & 0x0F;
    // Values are written through the window's units table: it must be the
    // document's own, or a length would be written in a unit its reader
    // does not know.
    LoadUnitsTable(window);
    Cell* context = WindowRing(window);

    OutCursor out = OutCursorOf(file->line, sizeof file->line);
    BuildHead(out, head, kind, now);
    bool whole = !out.truncated && WriteFileBytes(file, file->line, out.at - file->line);

    // Layer numbers are written as the reader will number the layers.
    LayerRenumbering map;
    BuildLayerRenumbering(head, &map);

    Cell* member = head;
    bool more = NextItem(member, head);
    RecordSink sink = FileSink(file);
    whole = whole && WriteHeaderRecords(sink, context, head, member, more, &map, nullptr);
    whole = whole && WriteFileBytes(file, "\r\n", 2);

    if (whole && SaveHelperCount() > 1 && HasItems(member, more, kLeastThreadedItems))
        whole = WriteItemsOnThreads(file, context, member, more, kind, head, &map);
    LayerRefCache cache = {head, 0, 0, {}, {}};
    std::string scratch;
    for (; whole && more; more = NextItem(member))
        whole = WriteItem(sink, context, member, kind, &cache, &map, scratch);

    static const std::string kEnd = std::string("\r\n") + kEndOfFileLine + "\r\n";
    whole = whole && WriteFileBytes(file, kEnd.data(), int64_t(kEnd.size()));
    whole = FlushFile(file) != 0 && whole;
    return whole ? kFileTypeNative6 : 0;
}

int ApplyNewDocumentDefaults(Cell* dataFile) {
    if (!dataFile || FindHeaderRecord(dataFile, kHeaderKeyUnits)) return 0;
    for (const char* option : kDefaultOptions) ApplySettingsOption(dataFile, option);
    return 1;
}

std::string IncompleteDataFileText(const char* fileName) {
    return std::string("The data file: \"") + (fileName ? fileName : "") +
           "\" is incomplete: it ends before its "
           "END OF FILE line, so part of the document is missing.\n\n"
           "What the file holds has been opened. Saving it replaces the file "
           "with this shorter document.";
}

uint32_t ReadNativeDataFile(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                            uint32_t requested) {
    uint16_t code = CodeOf(requested);
    if (code != 0 && code != kFileTypeNative6 && code != kFileTypeNative5) return 0;
    if (!dataFile || !file || !file->handle || file->writing) return 0;
    NativeReader r = {};
    int version = RecogniseHead(file, &r.kind);
    if (!version) return 0;

    StartReader(r, dataFile);
    // The pool's memory for a large document is readied on several threads
    // while the lines are read, rather than a block at a time as the items
    // are made.
    StartPreparingCellPool(file->size / kNativeFileBytesPerCell);

    int errorBefore = file->error;
    // Whether the rest of the file may still be read in parts: from the
    // first item on, when the file is large and no line is waiting to be
    // continued.
    bool mayPart = LoadHelperCount() > 1;
    LoadPartsJoined.store(0, std::memory_order_relaxed);
    int read;
    while ((read = ReadFileLine(file)) > 0) {
        // The bytes from the start of this line to the end of the file, which
        // bound what an image's row lines can hold: those not read yet, plus
        // the line itself (ReadFileLine answers its length + 1) and one more
        // for a CR LF end. It is a byte or two high after a shorter line end
        // and low by any NUL bytes dropped: close enough for a bound of one
        // character a pixel.
        int64_t consumed = file->offset - file->count + file->position;
        ReadTextLine(r, file->line, file->size - consumed + read + 1);
        if (mayPart && !file->lineCut && EndsWithTopItem(r.lines) && !MayContinueFill(file)) {
            mayPart = false;
            if (MayReadInParts(r, file->size - consumed)) ReadLinesInParts(r, file);
        }
    }
    FinishPreparingCellPool();
    // A read error ends the lines early: the document is not whole.
    if (file->error != 0 && file->error != errorBefore) return 0;
    FinishText(r);
    uint32_t answer = KindAndCode(KindRead(r), version == 5 ? kFileTypeNative5 : kFileTypeNative6);
    // A file cut short (a copy or a disk that gave out) reads as a smaller
    // document: the user must know before saving it over the whole one. A
    // file dialog's preview does not tell; it answers that it stopped early,
    // so that the dialog hands its caller the name and the file is opened
    // the way every other open goes, with the warning.
    if (!r.ended && fileName) {
        if (IsPreviewWindow(window)) return answer | kAnswerStoppedEarly;
        std::string text = IncompleteDataFileText(fileName);
        ShowMessageBox(window ? window->Frame : nullptr, text.c_str(), "Quorvanta", kMessageBoxOk);
    }
    return answer;
}

struct NativeTextRun {
    NativeReader reader;
};

NativeTextRun* StartNativeText(Cell* dataFile) {
    if (!dataFile) return nullptr;
    NativeTextRun* run = new NativeTextRun{};
    StartReader(run->reader, dataFile);
    run->reader.merge = false;   // the text's own records replace what the document has
    return run;
}

void ReadNativeTextLine(NativeTextRun* run, const char* line, int64_t bytesLeft) {
    if (run && line) ReadTextLine(run->reader, line, bytesLeft);
}

int EndNativeText(NativeTextRun* run) {
    if (!run) return 0;
    FinishText(run->reader);
    int kind = run->reader.kind;
    delete run;
    return kind;
}

void ReadOwnSaveAgain(Cell* head, int kind) {
    if (!head) return;
    EditingWindow* window = NewEditingWindowRecord(kind, 0);
    if (!window) return;
    window->ActiveDataFile = head;
    LoadUnitsTable(window);
    LayerRenumbering map;
    BuildLayerRenumbering(head, &map);
    ChunkedText chunks;
    std::vector<char> line(kFileLineSize);
    RecordSink sink{nullptr, &chunks, line.data(), line.size()};
    std::vector<Cell*> written;
    Cell* member = head;
    bool more = NextItem(member, head);
    bool whole = WriteHeaderRecords(sink, WindowRing(window), head, member, more, &map, &written);
    LayerRefCache cache = {head, 0, 0, {}, {}};
    std::string scratch;
    for (; whole && more; more = NextItem(member, head))
        whole = WriteItem(sink, WindowRing(window), member, kind, &cache, &map, scratch);
    FreeEditingWindowRecord(window);
    if (!whole) return;   // a record too long for a line: its save would fail too

    std::string text;
    for (const std::string& chunk : chunks.chunks) text += chunk;
    std::set<Cell*> replaced(written.begin(), written.end());
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        uint16_t key = m->tag == kTagHeaderRecord ? CellKey(m) : 0;
        if (m->tag != kTagHeaderRecord || replaced.count(m) || key == kHeaderKeySignal || key == kHeaderKeyPin)
            ReleaseCellTree(m);
        m = next;
    }
    // The tables' look-up positions may point into what was released.
    ForgetTableLookUps();
    NativeReader again = {};
    StartReader(again, head);
    again.merge = false;
    again.kind = kind;
    ReadTextLines(again, text);
    FinishText(again);
}
