// Reading foreign CAD files: 10 MB and 50 MB Gerber layers of dense tracks and pads,
// Tango and Protel boards whose items name nets and pins (looked up in
// indexes, not by walks of the document),
// a DXF of LINE, ARC, POLYLINE, TEXT and INSERT entities (per MB, to set
// beside the time `wc -l` takes for the same file), and a shape file of
// 60,000 polygons with a million points, whose layer per record must not
// cost a walk of the layers.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/benchfolder.h"
#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/items.h"
#include "filters/boardimport.h"
#include "filters/camimport.h"
#include "filters/dxfimport.h"
#include "filters/embroidery.h"
#include "filters/importchain.h"
#include "filters/shapeimport.h"

namespace {

std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = benchfolder::BenchPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Members of the ring and of the Components in it.
int64_t CountMembers(Cell* ring) {
    int64_t n = 0;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        n++;
        if (ItemKind(m) == kItemComponent && m->tag == kItemComponent && m->link) n += CountMembers(m->link);
    }
    return n;
}

// Reads the file with the reader per iteration; the counter "members" tells
// how many records and items the last read left, so a reader that stopped
// early shows. Counting them and freeing the document are not part of the
// read and stay out of its time: on a drawing of millions of cells they cost
// about half as much again as the read itself.
void ReadWith(benchmark::State& state, const std::string& path, ImportReader reader, uint16_t code) {
    BufferedFile* file = NewBufferedFile();
    for (auto _ : state) {
        Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0));
        if (!OpenReadFile(file, path.c_str())) state.SkipWithError("cannot open");
        ReadFileBlock(file);
        benchmark::DoNotOptimize(reader(nullptr, head, file, path.c_str(), code));
        state.PauseTiming();
        state.counters["members"] = double(CountMembers(head));
        CloseFile(file);
        ReleaseCellTree(head->link);
        state.ResumeTiming();
    }
    FreeBufferedFile(file);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    state.SetBytesProcessed(state.iterations() * int64_t(in.tellg()));
}

// A Gerber layer of dense tracks and pads of at least `bytes` bytes.
std::string MakeGerberFile(size_t bytes, const char* name) {
    std::string s = "%FSLAX46Y46*%\n%MOIN*%\n%ADD10C,0.010000*%\n%ADD11R,0.060000X0.060000*%\n%ADD12C,0.008000*%\n";
    for (int i = 0; s.size() < bytes; i++) {
        int x = (i * 7919) % 4000000, y = (i * 104729) % 3000000;
        s += "D10*\nX" + std::to_string(x) + "Y" + std::to_string(y) + "D02*\nX" + std::to_string(x + 250000) +
             "Y" + std::to_string(y) + "D01*\nX" + std::to_string(x + 250000) + "Y" + std::to_string(y + 120000) +
             "D01*\nD11*\nX" + std::to_string(x) + "Y" + std::to_string(y) + "D03*\n";
    }
    return Write(name, s + "M02*\n");
}

const std::string& GerberFile() {
    static const std::string path = MakeGerberFile(10'000'000, "dense.gbr");
    return path;
}
const std::string& LargeGerberFile() {
    static const std::string path = MakeGerberFile(50'000'000, "large.gbr");
    return path;
}

void BM_Gerber10MB(benchmark::State& state) { ReadWith(state, GerberFile(), ImportGerber, kFileTypeGerber); }
BENCHMARK(BM_Gerber10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 50 MB layer, with the system time the reads took beside the wall
// time ("system_ms", per read): reading a file and making its items should
// cost the system little beside the memory the items need.
void BM_Gerber50MB(benchmark::State& state) {
    auto systemSeconds = [] {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    };
    const std::string& path = LargeGerberFile();
    const double before = systemSeconds();
    ReadWith(state, path, ImportGerber, kFileTypeGerber);
    if (state.iterations() > 0)
        state.counters["system_ms"] = (systemSeconds() - before) / double(state.iterations()) * 1000;
}
BENCHMARK(BM_Gerber50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A DXF of at least `bytes` bytes.
std::string MakeDxfFile(size_t bytes, const char* name) {
    std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPAD\n10\n0\n20\n0\n0\nCIRCLE\n10\n0\n20\n0\n40\n0.5\n"
                         "0\nLINE\n10\n-1\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n0\nENDSEC\n";
    std::string s = blocks + "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; s.size() < bytes; i++) {
        std::string x = std::to_string(i % 1000) + ".125", y = std::to_string(i / 1000) + ".5";
        s += "0\nLINE\n8\nWalls\n10\n" + x + "\n20\n" + y + "\n11\n" + y + "\n21\n" + x + "\n";
        s += "0\nARC\n8\nArcs\n10\n" + x + "\n20\n" + y + "\n40\n2.5\n50\n30\n51\n120\n";
        s += "0\nPOLYLINE\n8\nOutline\n66\n1\n0\nVERTEX\n10\n" + x + "\n20\n" + y + "\n42\n0.5\n0\nVERTEX\n10\n" + y +
             "\n20\n" + x + "\n0\nSEQEND\n";
        s += "0\nTEXT\n8\nNotes\n10\n" + x + "\n20\n" + y + "\n40\n0.2\n1\nLabel " + std::to_string(i) + "\n";
        s += "0\nINSERT\n8\nParts\n2\nPAD\n10\n" + x + "\n20\n" + y + "\n50\n45\n";
    }
    return Write(name, s + "0\nENDSEC\n0\nEOF\n");
}

const std::string& DxfFile() {
    static const std::string path = MakeDxfFile(10'000'000, "drawing.dxf");
    return path;
}
const std::string& LargeDxfFile() {
    static const std::string path = MakeDxfFile(50'000'000, "large.dxf");
    return path;
}

void BM_Dxf10MB(benchmark::State& state) { ReadWith(state, DxfFile(), ImportDxf, kFileTypeDxf); }
BENCHMARK(BM_Dxf10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 50 MB drawing, and `wc -l` on the same file for the ratio (goal:
// the import within 20 times the count's time).
void BM_Dxf50MB(benchmark::State& state) { ReadWith(state, LargeDxfFile(), ImportDxf, kFileTypeDxf); }
BENCHMARK(BM_Dxf50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its "child_cpu_ms" is the processor time `wc -l` took (the column "CPU"
// holds only this process's), to set beside the import's "CPU" on a busy
// machine, where the wall times of both stretch.
void BM_WcLinesDxf50MB(benchmark::State& state) {
    std::string command = "wc -l '" + LargeDxfFile() + "' >/dev/null";
    auto childSeconds = [] {
        rusage usage = {};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
    if (state.iterations() > 0)
        state.counters["child_cpu_ms"] = (childSeconds() - before) / double(state.iterations()) * 1000;
}
BENCHMARK(BM_WcLinesDxf50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void Put32(std::string& s, uint32_t v, bool big) {
    for (int i = 0; i < 4; i++) s += char(v >> (big ? 24 - 8 * i : 8 * i));
}
void PutDouble(std::string& s, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; i++) s += char(v >> (8 * i));
}

const std::string& ShapeFilePath() {
    static const std::string path = [] {
        std::string body;
        const int records = 60000, points = 17;   // about a million points
        for (int r = 0; r < records; r++) {
            std::string c;
            for (int i = 0; i < 4; i++) PutDouble(c, 0);
            Put32(c, 1, false);
            Put32(c, points, false);
            Put32(c, 0, false);
            for (int k = 0; k < points; k++) {
                PutDouble(c, r % 300 + 0.3 * std::cos(k * 0.4));
                PutDouble(c, r / 300 + 0.3 * std::sin(k * 0.4));
            }
            Put32(body, uint32_t(r + 1), true);
            Put32(body, uint32_t(c.size() + 4) / 2, true);
            Put32(body, kShapePolygon, false);
            body += c;
        }
        std::string h;
        Put32(h, 9994, true);
        for (int i = 0; i < 5; i++) Put32(h, 0, true);
        Put32(h, uint32_t((100 + body.size()) / 2), true);
        Put32(h, 1000, false);
        Put32(h, kShapePolygon, false);
        h.resize(100, '\0');
        return Write("polygons.shp", h + body);
    }();
    return path;
}

void BM_ShapeFile60000Polygons(benchmark::State& state) {
    ReadWith(state, ShapeFilePath(), ImportShapeFile, kFileTypeShape);
}
BENCHMARK(BM_ShapeFile60000Polygons)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// A PES file of 500,000 stitches in 50 thread blocks, short and long moves.
const std::string& PesFilePath() {
    static const std::string path = [] {
        std::string block = "LA:bench";
        block.resize(48, ' ');
        block += char(49);
        for (int t = 0; t < 50; t++) block += char(t % 64 + 1);
        block.resize(528, '\0');
        for (int i = 0; i < 500000; i++) {
            if (i % 10000 == 9999) block += "\xFE\xB0\x01";
            if (i % 4 == 0) block += "\x91\x20\x05";   // long x (+0x120), short y
            else block += i % 2 ? "\x05\x7B" : "\x7B\x05";
        }
        block += std::string("\xFF\0", 2);
        std::string file = "#PES0001";
        file += std::string("\x20\0\0\0", 4);
        file.resize(32, '\0');
        return Write("design.pes", file + block);
    }();
    return path;
}

void BM_Pes500kStitches(benchmark::State& state) { ReadWith(state, PesFilePath(), ImportPecStitches, kFileTypePec); }
BENCHMARK(BM_Pes500kStitches)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// A Tango board of 5,000 components with 40,000 pads and 200,000 tracks, all
// naming their nets and components by number.
const std::string& TangoBoardPath() {
    static const std::string path = [] {
        std::string s = ";Tango-PCB\n";
        const int nets = 2000, components = 5000;
        for (int n = 1; n <= nets; n++) s += "NET \"N" + std::to_string(n) + "\" " + std::to_string(n) + " 0\n";
        for (int c = 1; c <= components; c++) {
            int x = (c % 100) * 400, y = (c / 100) * 400;
            s += "COMP \"U" + std::to_string(c) + "\" \"74HC00\" \"c\" \"DIP8\" \"x\" " + std::to_string(x) + " " +
                 std::to_string(y) + " 0 0 0 0 " + std::to_string(c) + "\n";
            for (int p = 1; p <= 8; p++)
                s += "PAD RD 60 60 30 X N " + std::to_string(p) + " " + std::to_string(x + p * 100) + " " +
                     std::to_string(y) + " " + std::to_string((c * 8 + p) % nets + 1) + " " + std::to_string(c) + "\n";
        }
        for (int64_t t = 0; t < 200000; t++) {
            int64_t x = (t * 7919) % 40000, y = (t * 104729) % 20000;
            s += "LINE 10 0 " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 250) + " " +
                 std::to_string(y) + " " + std::to_string(t % nets + 1) + " 0\n";
        }
        return Write("board.tango", s);
    }();
    return path;
}

void BM_TangoBoard200kTracks(benchmark::State& state) {
    ReadWith(state, TangoBoardPath(), ImportTangoPcb, kFileTypeTangoPcb);
}
BENCHMARK(BM_TangoBoard200kTracks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A Protel File 4 board whose 2,000 net blocks name 20,000 pins on 5,000
// components of four pads each.
const std::string& ProtelBoardPath() {
    static const std::string path = [] {
        std::string s = "PCB FILE 4\r\n";
        const int components = 5000;
        for (int c = 1; c <= components; c++) {
            std::string x = std::to_string((c % 100) * 400), y = std::to_string((c / 100) * 400);
            s += "COMP\r\nU" + std::to_string(c) + "\r\nDIP4\r\n74HC00\r\n" + x + " " + y + " 60 0 0 7\r\n" + x + " " +
                 y + " 60 0 0 7\r\n" + x + " " + y + " 0 0\r\n";
            for (int p = 1; p <= 4; p++)
                s += "CP\r\n" + std::to_string((c % 100) * 400 + p * 100) + " " + y + " 60 60 1 30 0 0\r\n" +
                     std::to_string(p) + "\r\n";
            s += "ENDCOMP\r\n";
        }
        for (int n = 0; n < 2000; n++) {
            s += "NETDEF\r\nNET" + std::to_string(n) + "\r\n(\r\n\r\n";
            for (int k = 0; k < 10; k++) {
                int pin = n * 10 + k;   // each of the 20,000 pins once
                s += "U" + std::to_string(pin / 4 + 1) + "-" + std::to_string(pin % 4 + 1) + "\r\n";
            }
            s += ")\r\n";
        }
        return Write("board.protel", s);
    }();
    return path;
}

void BM_ProtelBoard2000NetBlocks(benchmark::State& state) {
    ReadWith(state, ProtelBoardPath(), ImportProtelPcb, kFileTypeProtel);
}
BENCHMARK(BM_ProtelBoard2000NetBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// ---- Small files that ask for much: each must open or be refused in well
// under a second. Protel net blocks each after the component they name, a
// Tango board of 20,000 nets, DXF blocks nine levels deep each inserting
// the one below ten times (10 KB asking for a thousand million lines), and
// GenCAD components placing a thousand-line shape thousands of times over
// (some 40 and 120 KB asking for four and twelve million items).

const std::string& ProtelInterleavedFile() {
    static const std::string path = [] {
        std::string text = "PCB FILE 4\r\n";
        for (int c = 0; c < 5000; c++) {
            std::string n = std::to_string(c);
            text += "COMP\r\nR" + n + "\r\nRES\r\n10K\r\n0 0 60 0 0 7\r\n0 0 60 0 0 7\r\n" + n + " 0 0 0\r\n";
            text += "CP\r\n" + n + " 0 60 60 1 30 0 0\r\n1\r\nENDCOMP\r\n";
            text += "NETDEF\r\nN" + n + "\r\n(\r\n)\r\nR" + n + "-1\r\n)\r\n";
        }
        return Write("interleaved.pcb", text);
    }();
    return path;
}
void BM_ProtelInterleaved5000(benchmark::State& state) {
    ReadWith(state, ProtelInterleavedFile(), ImportProtelPcb, kFileTypeProtel);
}
BENCHMARK(BM_ProtelInterleaved5000)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string& TangoNetsFile() {
    static const std::string path = [] {
        std::string text = ";Tango-PCB\n";
        for (int n = 1; n <= 20000; n++) text += "NET \"N" + std::to_string(n) + "\" " + std::to_string(n) + " 0\n";
        return Write("nets.tango", text + "LINE 10 0 0 0 100 100 20000 0\n");
    }();
    return path;
}
void BM_TangoNets20000(benchmark::State& state) { ReadWith(state, TangoNetsFile(), ImportTangoPcb, kFileTypeTangoPcb); }
BENCHMARK(BM_TangoNets20000)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string& NestedBlocksFile() {
    static const std::string path = [] {
        auto g = [](int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; };
        std::string s = g(0, "SECTION") + g(2, "BLOCKS") + g(0, "BLOCK") + g(2, "L0") + g(10, "0") + g(20, "0") +
                        g(0, "LINE") + g(10, "0") + g(20, "0") + g(11, "1") + g(21, "1") + g(0, "ENDBLK");
        for (int level = 1; level <= 9; level++) {
            s += g(0, "BLOCK") + g(2, "L" + std::to_string(level)) + g(10, "0") + g(20, "0");
            for (int k = 0; k < 10; k++)
                s += g(0, "INSERT") + g(2, "L" + std::to_string(level - 1)) + g(10, std::to_string(k)) + g(20, "0");
            s += g(0, "ENDBLK");
        }
        s += g(0, "ENDSEC") + g(0, "SECTION") + g(2, "ENTITIES") + g(0, "INSERT") + g(2, "L9") + g(10, "0") +
             g(20, "0") + g(0, "ENDSEC") + g(0, "EOF");
        return Write("nested.dxf", s);
    }();
    return path;
}
void BM_DxfNestedBlocksRefused(benchmark::State& state) {
    ReadWith(state, NestedBlocksFile(), ImportDxf, kFileTypeDxf);
}
BENCHMARK(BM_DxfNestedBlocksRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string GenCadFanOut(int components) {
    std::string text = "$HEADER\nGENCAD 1.4\n$ENDHEADER\n$SHAPES\nSHAPE BOX\n";
    for (int i = 0; i < 1000; i++) text += "LINE 0 0 " + std::to_string(i) + " 1\n";
    text += "$ENDSHAPES\n$COMPONENTS\n";
    for (int c = 0; c < components; c++) text += "COMPONENT U" + std::to_string(c) + "\nSHAPE BOX 0 0\n";
    return text + "$ENDCOMPONENTS\n";
}
void BM_GenCadFanOut4MRefused(benchmark::State& state) {
    static const std::string path = Write("fanout4m.cad", GenCadFanOut(4000));
    ReadWith(state, path, ImportGenCad, 0);
}
BENCHMARK(BM_GenCadFanOut4MRefused)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_GenCadFanOut12MRefused(benchmark::State& state) {
    static const std::string path = Write("fanout12m.cad", GenCadFanOut(12000));
    ReadWith(state, path, ImportGenCad, 0);
}
BENCHMARK(BM_GenCadFanOut12MRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
