// The lunar sequencer's run on generated moon discs with known centres:
// each output's disc lies where the frame offsets put it (scale limits
// included), outputs are named by frame, pure green corner pixels leave the
// output alone, the statistics mode logs every source in single steps, a
// stop request and a failed save end the run, and a worker on its own
// thread has its document calls served by the window's thread.
#include "astro/moonthread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "commands/arraycommand.h"
#include "core/datafile.h"
#include "format/chains.h"
#include "pixel/gradient.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/pause_fake.h"
#include "resources/commandcodes.rh"
#include "shell/import.h"
#include "shell/worker.h"
#include "tests/testfiles.h"
#include "tests/threads/repaintloop.h"

// The tests write generated frames into a temporary folder, set the parameters of a run attached
// to an editing window, and let MoonSequenceThread work through them. Most call it directly on the
// test's own thread; two start it as a worker and must then keep calling ServeMoonSequence until
// the run flag is idle again. Results are judged by the files written, the output count, the log
// and whether documents are left in the window. The pause fake's action is where a test plays the
// user, advancing or stopping the run between steps. Two tests at the end check just that the menu
// commands open their windows.
extern int MoonSequenceDialogOpenings;   // the native stand-in's count (astro/posix)
extern int CameraWindowOpenings;         // likewise

namespace {

// The background is above zero on purpose: MeasuredCentre subtracts it, as otherwise the plain sky
// would pull the centre towards the middle of the frame.
constexpr double kBackground = 100, kDisc = 3000;

struct Disc {
    double x, y;   // centre: column, row from the top
};

// A grey float frame with an anti-aliased disc (4 x 4 samples a pixel).
PixelBuffer* DiscFrame(int columns, int rows, Disc d, double radius) {
    // One channel of 32-bit floats; the negative bit count marks floating point, as in FITS, and
    // the cast below relies on it.
    PixelBuffer* image = NewPixelBuffer(columns, rows, 1, -32);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            int inside = 0;
            for (int i = 0; i < 4; i++)
                for (int j = 0; j < 4; j++) {
                    // The four offsets -0.375, -0.125, 0.125 and 0.375 lie evenly about zero, so a
                    // whole number is the middle of a pixel, the same convention MeasuredCentre
                    // uses when it weights by c and r.
                    const double x = c - 0.375 + 0.25 * i - d.x, y = r - 0.375 + 0.25 * j - d.y;
                    inside += x * x + y * y <= radius * radius;
                }
            // An edge pixel gets its share of the disc: with 8 of 16 samples inside it is 100 +
            // 2900 x 8 / 16 = 1550.
            reinterpret_cast<float*>(image->rowTable[r])[c] = float(kBackground + (kDisc - kBackground) * inside / 16);
        }
    return image;
}

// The brightness-weighted centre of what stands above the background.
Disc MeasuredCentre(const PixelBuffer* image) {
    double sum = 0, sx = 0, sy = 0;
    for (int r = 0; r < image->rows; r++)
        for (int c = 0; c < image->columns; c++) {
            // Clamped at zero so that samples darker than the background cannot count as negative
            // weight.
            const double w = std::max(GreySampleAt(image, r, c) - kBackground, 0.0);
            sum += w, sx += w * c, sy += w * r;
        }
    // With nothing above the background there is no centre; -1, -1 lies outside the frame and
    // fails a nearness check instead of dividing by zero.
    return sum > 0 ? Disc{sx / sum, sy / sum} : Disc{-1, -1};
}

class MoonRunTest : public testfiles::TempFolderTest<> {
protected:
    MoonRunTest() : TempFolderTest("moonrun") {}

    void SetUp() override {
        // A fatal failure in the base only returns from the base, so it is passed on here before
        // the folder is used.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ResetPauseFake();
        ResetMessageBoxFake();
        window = NewEditingWindowRecord(kEditorAstro, 0);
        // MoonSequenceThread is handed the window alone, so the run has to be attached to it
        // before a test starts one.
        AttachMoonSequence(window, &run);
        MoonSequenceParams& p = run.params;
        p.sourceFolder = testfiles::ProgramPath(folder);
        p.sourceMask = "moon-*.fit";
        p.outputMask = "OUT";
        p.fileType = 0;
        // "-20,10/5" is the drift over 5 frames, which makes -4 columns and 2 rows a frame. The
        // odd size 81x71 has a true middle pixel, column 40 and row 35 counted from 0.
        ReadMoonSequenceNumbers(p, "0", "3,2", "-20,10/5", "81x71", "1");
        // Lets the run go through without waiting for a single step at each pause.
        run.continuous = true;
    }
    void TearDown() override {
        // The pause action may hold references to locals of the test that has just ended, so it is
        // dropped first. The run is detached and the window's cells released while the window
        // record still exists; the record goes last of these.
        ResetPauseFake();
        DetachMoonSequence(window);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        TempFolderTest::TearDown();
    }

    std::string Path(const std::string& name) { return testfiles::ProgramPath(folder / name); }
    // Takes over the image and frees it, whether or not the save succeeded, so callers may pass a
    // fresh buffer straight in. WritePixelBuffer reports success by returning the type it was
    // given.
    void Write(const std::string& name, PixelBuffer* image, uint16_t type) {
        image->state = kBufferStateChanged;
        EXPECT_EQ(WritePixelBuffer(nullptr, image, nullptr, Path(name).c_str(), type), type) << name;
        FreePixelBuffer(image);
    }
    // Sources "moon-1.fit" ... with discs of radius 15 about known centres.
    std::vector<Disc> WriteDiscs(int count) {
        std::vector<Disc> centres;
        for (int k = 1; k <= count; k++) {
            // The steps put centres between pixels, 45.3, 33.1 for the first source and 66.5, 45.5
            // for the fifth. With radius 15 those discs stay well inside the 120 x 90 frame.
            const Disc d{40 + 5.3 * k, 30 + 3.1 * k};
            centres.push_back(d);
            Write("moon-" + std::to_string(k) + ".fit", DiscFrame(120, 90, d, 15), kFileTypeFits);
        }
        return centres;
    }

    EditingWindow* window = nullptr;
    MoonSequenceRun run;
};

TEST_F(MoonRunTest, EachOutputHasTheDiscWhereTheFrameOffsetPutsIt) {
    WriteDiscs(5);
    struct Case {
        // 2.5 and 0.1 lie beyond the limits and fall back to 1 rather than to the nearest limit;
        // 1.5 is used as given.
        const char* scale;
        double used;
    } cases[] = {{"1", 1}, {"2.5", 1}, {"0.1", 1}, {"1.5", 1.5}};
    for (const Case& c : cases) {
        run.params.scale = ReadMoonNumbers(c.scale, 1, false)[0];
        // Set back so that the count checked below belongs to this scale alone. Each pass writes
        // the same five file names over the last ones.
        run.outputs = 0;
        EXPECT_EQ(MoonSequenceThread(window), 0u);
        EXPECT_EQ(run.outputs, 5) << c.scale;
        EXPECT_EQ(MoonRunFlag(window), kMoonRunIdle);
        for (int k = 1; k <= 5; k++) {
            PixelBuffer* out = ReadPixelFileImage(Path("OUT-00" + std::to_string(k) + ".fit").c_str(), 0xFFFF);
            ASSERT_NE(out, nullptr) << c.scale << " frame " << k;
            EXPECT_EQ(out->columns, 81);
            EXPECT_EQ(out->rows, 71);
            double offX, offY;
            MoonFrameOffset(run.params, k, 5, &offX, &offY);
            const Disc at = MeasuredCentre(out);
            // The disc is expected at the middle of the output, 40 and 35, plus the frame's offset
            // stretched by the scale in use. As the offset comes from MoonFrameOffset itself, this
            // checks the placing; the statistics test checks the offset's numbers. Half a pixel is
            // allowed for resampling.
            EXPECT_NEAR(at.x, 40 + c.used * offX, 0.5) << "scale " << c.scale << " frame " << k;
            EXPECT_NEAR(at.y, 35 + c.used * offY, 0.5) << "scale " << c.scale << " frame " << k;
            FreePixelBuffer(out);
        }
    }
    // Every source document was released again.
    EXPECT_EQ(testfiles::CountDocuments(window), 0);
    EXPECT_EQ(window->ActiveDataFile, nullptr);
}

TEST_F(MoonRunTest, OutputsAreNamedByFrameInTheChosenType) {
    for (int k = 1; k <= 12; k++)
        Write("les-" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".fit",
              DiscFrame(40, 30, Disc{20.0 + k % 3, 15}, 6), kFileTypeFits);
    run.params.sourceMask = "les-??.fit";
    run.params.outputMask = "LES";
    // This type gives .jpg files, where the fixture's 0 gives .fit.
    run.params.fileType = 3;
    ReadMoonSequenceNumbers(run.params, "0", "0,0", "0,0/0", "32x24", "1");
    MoonSequenceThread(window);
    EXPECT_EQ(run.outputs, 12);
    for (const char* name : {"LES-001.jpg", "LES-009.jpg", "LES-012.jpg"}) {
        PixelBuffer* out = ReadPixelFileImage(Path(name).c_str(), 0xFFFF);
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(out->columns, 32);
        EXPECT_EQ(out->rows, 24);
        FreePixelBuffer(out);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "LES-013.jpg"));
}

TEST_F(MoonRunTest, CornerImagesCoverTheOutputButForPureGreen) {
    WriteDiscs(1);
    // The run without corners is the reference. It is read into memory before the second run
    // writes OUT-001.fit again.
    MoonSequenceThread(window);
    PixelBuffer* plain = ReadPixelFileImage(Path("OUT-001.fit").c_str(), 0xFFFF);
    ASSERT_NE(plain, nullptr);

    PixelBuffer* rose = NewPixelBuffer(6, 4, 4, 8);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++) {
            uint8_t* p = rose->rowTable[r] + 4 * c;
            // The two left columns are pure green and must let the output show through; the other
            // four are a strong red. The bytes are in the order blue, green, red.
            const bool green = c < 2;
            p[0] = 0, p[1] = green ? 255 : 30, p[2] = green ? 0 : 250;
        }
    Write("rose.png", rose, kFileTypePng);
    run.params.cornerImage[2] = "rose.png";     // lower left
    // A corner image that cannot be found must not keep the run from writing its output.
    run.params.cornerImage[3] = "missing.png";  // left out
    MoonSequenceThread(window);
    PixelBuffer* covered = ReadPixelFileImage(Path("OUT-001.fit").c_str(), 0xFFFF);
    ASSERT_NE(covered, nullptr);
    ASSERT_EQ(covered->columns, plain->columns);
    // The loop below steps through raw floats, four to a pixel, so the layout is settled before
    // the rows are cast.
    ASSERT_EQ(plain->channels, 4);
    ASSERT_EQ(covered->channels, 4);
    ASSERT_EQ(plain->bits, -32);
    int changed = 0;
    for (int r = 0; r < plain->rows; r++)
        for (int c = 0; c < plain->columns; c++) {
            const float* a = reinterpret_cast<const float*>(plain->rowTable[r]) + 4 * c;
            const float* b = reinterpret_cast<const float*>(covered->rowTable[r]) + 4 * c;
            // The rose is 4 rows high and sits in the lower left corner, so it fills the last 4
            // rows, and its red part columns 2 to 5.
            const bool underRed = r >= plain->rows - 4 && c >= 2 && c < 6;
            if (!underRed) {
                // Exact equality is meant: pixels outside the red part must be the very samples of
                // the plain run. An assertion ends the test at the first difference instead of
                // reporting thousands.
                for (int w = 0; w < 3; w++) ASSERT_EQ(a[w], b[w]) << "row " << r << " column " << c;
                continue;
            }
            changed++;
            EXPECT_GT(b[2], b[1]);   // red over green over blue, as drawn
            EXPECT_GT(b[1], b[0]);
        }
    // 4 rows of 4 red columns.
    EXPECT_EQ(changed, 16);
    FreePixelBuffer(plain);
    FreePixelBuffer(covered);
}

TEST_F(MoonRunTest, StatisticsModeLogsEverySourceInSingleSteps) {
    for (int k = 1; k <= 77; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "tle-%03dpc.fit", k);
        Write(name, DiscFrame(10, 8, Disc{5, 4}, 3), kFileTypeFits);
    }
    // Its name differs from the mask in the extension alone, so a log line for it would show that
    // the mask was not kept.
    testfiles::WriteWholeFile((folder / "tle-078pc.jpg").string(), "not listed");
    run.params.sourceMask = "tle-???pc.fit";
    ReadMoonSequenceNumbers(run.params, "424", "0,0", "-849,209/77", "1280x960", "1");
    run.logPath = Path("MoonSeq.log");
    // Now the run waits at its pauses until singleStep is set, which the action below does.
    run.continuous = false;
    std::string firstSkew;
    int steps = 0;
    // Called from within the run's pauses. The lock is held because the texts and singleStep
    // belong to both the run and whoever watches it. A step counts only when singleStep was found
    // cleared, meaning the run had used up the last one, so repeated pauses within one wait are
    // not counted twice.
    ThePauseFake().action = [&](int) {
        std::lock_guard<std::mutex> hold(run.lock);
        // Keeps the first offset shown, that of frame 1; later frames overwrite the field.
        if (firstSkew.empty()) firstSkew = run.texts[kMoonSkewField];
        if (!run.singleStep) steps++;
        run.singleStep = true;   // the user advances one step at each pause
    };
    MoonSequenceThread(window);
    // Frame 1 of 77 lies -849/77 x (1 - 38.5) columns and 209/77 x (1 - 38.5) rows off.
    EXPECT_EQ(firstSkew, "413.474, -101.786");
    // More than three waits for each source, so the stepping happens within a frame and not just
    // between frames.
    EXPECT_GT(steps, 77 * 3);
    EXPECT_EQ(run.outputs, 0);
    const std::string log = testfiles::ReadWholeFile(testfiles::SystemPath(run.logPath));
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the log begins with the header.
    ASSERT_EQ(log.rfind(kMoonLogHeader, 0), 0u);
    size_t lines = 0;
    // Each line ends in CR LF; the header and 77 sources make 78 line ends.
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) lines++;
    EXPECT_EQ(lines, 78u);
    // 15 is the length of the compared text with both bars. It follows the header directly, so the
    // header constant carries its own line end.
    EXPECT_EQ(log.compare(std::strlen(kMoonLogHeader), 15, "|tle-001pc.fit|"), 0);
    EXPECT_NE(log.find("|tle-077pc.fit|"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "OUT-001.fit"));
}

TEST_F(MoonRunTest, AStopRequestOrAFailedSaveEndsTheRun) {
    WriteDiscs(4);
    // A stop while the run waits for its next step: it ends at the next check.
    run.continuous = false;
    int pauses = 0;
    ThePauseFake().action = [&](int) {
        // The 40th pause falls within the sources' work, before four outputs can be written; the
        // count below holds the run to that.
        if (++pauses == 40) SetMoonRunFlag(window, kMoonRunStop);
        std::lock_guard<std::mutex> hold(run.lock);
        run.singleStep = true;
    };
    EXPECT_EQ(MoonSequenceThread(window), 0u);
    EXPECT_EQ(MoonRunFlag(window), kMoonRunIdle);
    EXPECT_LT(run.outputs, 4);
    // A run cut short must still release the source it had open.
    EXPECT_EQ(testfiles::CountDocuments(window), 0);

    // A save that fails tells so once; the run ends there.
    ResetPauseFake();
    run.continuous = true;
    run.outputs = 0;
    // The folder does not exist, so the save fails at the first frame. Exactly one message for
    // four sources shows that the run did not go on to the next.
    run.params.outputMask = "no-such-folder\\OUT";
    MoonSequenceThread(window);
    EXPECT_EQ(run.outputs, 0);
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(testfiles::CountDocuments(window), 0);
}

TEST_F(MoonRunTest, SourcesWithoutAnImageOrABrightCentreAreSkipped) {
    WriteDiscs(2);
    // Nothing bright: below any threshold the levels give.
    PixelBuffer* dark = NewPixelBuffer(120, 90, 1, -32);
    // Negative samples leave no part of the frame to take for a moon, so no centre can be found.
    for (int r = 0; r < 90; r++)
        for (int c = 0; c < 120; c++) reinterpret_cast<float*>(dark->rowTable[r])[c] = -50;
    Write("moon-3.fit", dark, kFileTypeFits);
    testfiles::WriteWholeFile(testfiles::SystemPath(Path("moon-4.fit")), "not an image");
    MoonSequenceThread(window);
    // The two good sources are still written and no message box appears: unlike a failed save, an
    // unusable source neither ends the run nor troubles the user.
    EXPECT_EQ(run.outputs, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "OUT-003.fit"));
    EXPECT_FALSE(std::filesystem::exists(folder / "OUT-004.fit"));
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(MoonRunTest, AWorkerThreadHasItsDocumentCallsServedByTheWindowThread) {
    WriteDiscs(3);
    int dialog = 0;
    // The runs called directly in the tests above go without a dialog; this one has its own thread
    // and gets one. The variable must live until the worker has been stopped.
    run.dialog = &dialog;
    // Fatal on failure, as the loop below would otherwise wait out its full minute for a worker
    // that never began.
    ASSERT_EQ(StartWorkerThread(window, MoonSequenceThread, kMoonRunIdle), 1);
    bool started = false;
    int served = 0;
    // A bound on the wait, so that a worker stuck on an unserved call fails the test instead of
    // hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        served += ServeMoonSequence(&run);
        const uint32_t flag = MoonRunFlag(window);
        // The flag is idle before the worker begins as well as after it ends, so idle counts as
        // the end only once running has been seen.
        started = started || flag == kMoonRunRunning;
        if (started && flag == kMoonRunIdle) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Comes before the run's results are read, since until then they are the worker's to write.
    StopWorkerThread(window);
    EXPECT_TRUE(started);
    EXPECT_EQ(run.outputs, 3);
    // The grab drop, three opens, three releases, three saves, no document shown.
    EXPECT_EQ(served, 11);
    std::string texts[kMoonFieldCount];
    bool uncheck = false;
    // The returned mask has one bit for each text field handed over; the status field's bit must
    // be set for its text to be worth reading.
    EXPECT_NE(TakeMoonTexts(&run, texts, &uncheck) & (1u << kMoonStatusField), 0u);
    EXPECT_EQ(texts[kMoonStatusField], "Terminating");
    EXPECT_EQ(testfiles::CountDocuments(window), 0);
}

// The window's thread repaints the view between the document calls it
// serves, as the program does, while the worker rebuilds the picture it
// shows: the outputs are those of a run nobody watched.
TEST_F(MoonRunTest, ARunWhoseWindowRepaintsMeanwhileMakesTheSameOutputs) {
    WriteDiscs(3);
    int dialog = 0;
    run.dialog = &dialog;
    window->WindowRect = {0, 0, 240, 180};
    // Runs the whole sequence once, with or without a view being repainted, and returns the
    // samples of the three outputs. Both calls write the same files, so the samples are copied
    // into strings before the next call can overwrite them.
    auto sequence = [&](bool repainted) {
        threadtests::TestView view;
        if (repainted) view.Show(window);
        run.outputs = 0;
        EXPECT_EQ(StartWorkerThread(window, MoonSequenceThread, kMoonRunIdle), 1);
        bool started = false;
        int repaints = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            ServeMoonSequence(&run);
            if (repainted) view.Repaint(), repaints++;
            // A window repaints when asked, not back to back: a loop that
            // takes the screen again at once can keep the worker from it
            // for a minute on a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Looked at after serving and sleeping, with the same rule as above: idle ends the
            // loop only once the run was seen running.
            const uint32_t flag = MoonRunFlag(window);
            started = started || flag == kMoonRunRunning;
            if (started && flag == kMoonRunIdle) break;
        }
        StopWorkerThread(window);
        view.Hide();
        EXPECT_TRUE(started);
        if (repainted) {
            // Without several repaints during the run the comparison would prove nothing about the
            // two threads working side by side.
            EXPECT_GT(repaints, 3);
        }
        EXPECT_EQ(run.outputs, 3);
        // The outputs' samples (their headers carry the time of writing).
        std::vector<std::string> outputs;
        for (int k = 1; k <= 3; k++) {
            PixelBuffer* out = ReadPixelFileImage(Path("OUT-00" + std::to_string(k) + ".fit").c_str(), 0xFFFF);
            // An output that cannot be read leaves an empty string here, in its place in the list,
            // so the others still line up.
            std::string samples;
            for (int r = 0; out && r < out->rows; r++)
                samples.append(reinterpret_cast<const char*>(out->rowTable[r]), size_t(out->rowBytes));
            outputs.push_back(samples);
            FreePixelBuffer(out);
        }
        return outputs;
    };
    // The unwatched run is made first and serves as the reference; the comparison is byte for
    // byte, with no tolerance for rounding.
    std::vector<std::string> quiet = sequence(false);
    EXPECT_EQ(sequence(true), quiet);
}

TEST(MoonSequenceCommand, OpensTheDialog) {
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    // The counter is global and grows with each opening, so the test compares against its value
    // beforehand and not against zero.
    const int before = MoonSequenceDialogOpenings;
    EXPECT_EQ(OnArrayCommand(window, CMD_ARRAY_MOON_SEQUENCE, 0), 1);
    EXPECT_EQ(MoonSequenceDialogOpenings, before + 1);
    FreeEditingWindowRecord(window);
}

TEST(CameraCommand, OpensTheCameraWindowWithoutADocument) {
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    // The fresh window record has been given no document, and the command must still report 1 and
    // open the camera window once.
    const int before = CameraWindowOpenings;
    EXPECT_EQ(OnArrayCommand(window, CMD_ARRAY_CAMERA, 0), 1);
    EXPECT_EQ(CameraWindowOpenings, before + 1);
    FreeEditingWindowRecord(window);
}

}  // namespace
