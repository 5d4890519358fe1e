// The stacking worker's calibration against numpy: darks, flats and a light
// frame written by astropy with random samples; the averaged dark, the
// normalised flat and the calibrated light compared with numpy's float
// arithmetic on the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "astro/stackcalls.h"
#include "astro/stackthread.h"
#include "core/datafile.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "pixel/rotate.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/pause_fake.h"
#include "platform/posix/sound_fake.h"
#include "tests/testfiles.h"

namespace {

// Runs the script with /usr/bin/python3 (numpy and astropy are Debian's);
// answers its standard output, empty when it failed.
std::string Python(const std::string& script, const std::string& folder) {
    // The script goes into the test's own folder, the same folder it receives as sys.argv[1] and
    // writes its FITS frames to.
    std::string file = folder + "/check.py";
    testfiles::WriteWholeFile(file, script);
    // Standard error is merged into the output, so a Python traceback or a missing module shows up
    // in the returned text.
    std::string command = "/usr/bin/python3 '" + file + "' '" + folder + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        // A non-zero exit status puts "failed: " in front of the text. The caller's number parsing
        // stops at that word and gets no values, so its count check fails instead of comparing
        // half a run.
        if (pclose(pipe) != 0) return "failed: " + output;
    }
    // When popen gives no pipe, the string is still empty here.
    return output;
}

// Writes the frames and prints numpy's dark, flat and calibrated light in
// the rows' order of the file, one value a line.
const char kScript[] = R"(
import sys, warnings
import numpy as np
from astropy.io import fits
warnings.simplefilter('ignore')
d = sys.argv[1]
rng = np.random.default_rng(5)
darks = [rng.integers(100, 900, size=(12, 17)).astype(np.uint16) for i in range(3)]
flats = [rng.uniform(5000, 40000, size=(12, 17)).astype(np.float32) for i in range(2)]
flats[0][3, 4] = 0; flats[1][3, 4] = 0
flats[0][7, 9] = 40000; flats[1][7, 9] = 40000
light = rng.integers(1000, 30000, size=(12, 17)).astype(np.uint16)
for i, a in enumerate(darks): fits.PrimaryHDU(a).writeto(d + '/dark-%03d.fit' % (i + 1), overwrite=True)
for i, a in enumerate(flats): fits.PrimaryHDU(a).writeto(d + '/flat-%03d.fit' % (i + 1), overwrite=True)
fits.PrimaryHDU(light).writeto(d + '/light.fit', overwrite=True)
dark = np.mean([a.astype(np.float32) for a in darks], axis=0)
flat = np.mean(flats, axis=0)
flat = flat / flat.max()
with np.errstate(divide='ignore', invalid='ignore'):
    cal = np.where(flat > 0, (light.astype(np.float32) - dark) / flat, 0)
for a in (dark, flat, cal):
    for v in a.ravel(): print(repr(float(v)))
)";

// Sets up an astro window with an attached stack but no worker thread; the tests call the steps
// directly.
class StackNumpyTest : public testfiles::TempFolderTest<> {
protected:
    StackNumpyTest() : TempFolderTest("stacknumpy") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ResetSoundFake();
        ResetMessageBoxFake();
        ResetPauseFake();
        ClearSettingsList();
        window = NewEditingWindowRecord(kEditorAstro, 0);
        window->SubWindowMark = kSubWindowMark;
        AttachAstroStack(window, &stack);
        StartStackWizard(stack.wizard);
        // With the flat option set, the dark step leads on to the flat step. The test relies on
        // this when it runs darks, then flats, and expects the light step.
        stack.wizard.options = kStackUseFlatField;
        ASSERT_NE(NewStackDocument(window), nullptr);
    }
    void TearDown() override {
        // The stack is detached while the window still exists, then the cells go, then the window
        // record, and the folder last.
        DetachAstroStack(window);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        TempFolderTest::TearDown();
    }
    std::string Path(const char* name) { return testfiles::ProgramPath(folder / name); }
    // Goes through one wizard step as a user would: the pick moves the wizard, the paths are
    // handed to the stack, the step command is set, and the step runs on the calling thread. Its
    // results can be read as soon as this returns.
    void Run(std::vector<std::string> paths) {
        PickStackFiles(stack.wizard, int(paths.size()));
        stack.picked = paths;
        SetStackCommand(window, kStackCommandStep);
        RunAstroStackStep(&stack);
    }
    EditingWindow* window = nullptr;
    AstroStack stack;
};

// Reads a float sample by its row-major index, the order in which numpy's ravel() printed the
// expected values. With 17 columns, index 20 is row 1, column 3. For a four-channel image the
// first channel of the pixel stands for the grey value.
double Sample(const PixelBuffer* image, int index) {
    const int r = index / image->columns, c = index % image->columns;
    const float* row = reinterpret_cast<const float*>(image->rowTable[r]);
    return image->channels == 4 ? row[4 * c] : row[c];
}

}  // namespace

TEST_F(StackNumpyTest, DarkFlatAndLightMatchNumpy) {
    std::istringstream out(Python(kScript, folder.string()));
    std::vector<double> expected;
    for (double v; out >> v;) expected.push_back(v);
    // 12 rows of 17 columns make 204 values an image, so the script must print 612.
    const int pixels = 12 * 17;
    ASSERT_EQ(expected.size(), size_t(3 * pixels)) << "numpy and astropy (python3-numpy, python3-astropy) must run";

    Run({Path("dark-001.fit"), Path("dark-002.fit"), Path("dark-003.fit")});
    // Both flats hold 40000 at row 7, column 9, above their other samples, so the averaged flat is
    // divided by 40000 and is 1 there.
    Run({Path("flat-001.fit"), Path("flat-002.fit")});
    ASSERT_EQ(stack.wizard.StackStep, kStackStepLight);
    // The light is loaded after both averages exist, because loading applies them. At row 3,
    // column 4 the flat is zero, and the script expects 0 there instead of a quotient.
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Path("light.fit").c_str(), stack.wizard.StackStep), 1);

    // The order must match the script's last loop: dark, flat, calibrated light.
    const PixelBuffer* images[3] = {GetCurrentImage(stack.DarkFrameItem), GetCurrentImage(stack.FlatFieldItem),
                                    GetCurrentImage(stack.LightFrameItem)};
    const char* names[3] = {"dark", "flat", "light"};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(names[k]);
        ASSERT_NE(images[k], nullptr);
        ASSERT_EQ(images[k]->columns, 17);
        ASSERT_EQ(images[k]->rows, 12);
        int wrong = 0;
        for (int i = 0; i < pixels; i++) {
            const double want = expected[size_t(k * pixels + i)], got = Sample(images[k], i);
            // The tolerance is relative above 1 and absolute below: 0.2 for a value of 20000, 1e-5
            // for a flat sample of 0.25. The counter rises for each pixel out of tolerance, but
            // just the first five are reported, which keeps a total mismatch readable.
            if (std::fabs(got - want) > 1e-5 * std::max(1.0, std::fabs(want)) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << i << ": " << got << " against numpy's " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}
