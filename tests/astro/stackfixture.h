// What the tests of the stacking worker share: a window of the astro editor
// with the wizard attached and a new "Star-Veil" document, frames written
// as FITS files into the test's folder, and the steps run on the calling
// thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/stackcalls.h"
#include "astro/stackthread.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "format/chains.h"
#include "pixel/rotate.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/pause_fake.h"
#include "platform/posix/sound_fake.h"
#include "tests/testfiles.h"

namespace stackfixture {

inline float& At(PixelBuffer* image, int column, int row) {
    return reinterpret_cast<float*>(image->rowTable[row])[column];
}

class StackThreadTest : public testfiles::TempFolderTest<> {
protected:
    StackThreadTest() : TempFolderTest("stackthread") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;
        LoadSoundResources();
        ResetSoundFake();
        ResetMessageBoxFake();
        ResetPauseFake();
        ClearSettingsList();
        window = NewEditingWindowRecord(kEditorAstro, 0);
        window->SubWindowMark = kSubWindowMark;
        AttachAstroStack(window, &stack);
        StartStackWizard(stack.wizard);
        ASSERT_NE(NewStackDocument(window), nullptr);
    }
    void TearDown() override {
        DetachAstroStack(window);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        ClearSettingsList();
        OptionFlags = savedOptions;
        TempFolderTest::TearDown();
    }

    std::string Path(const std::string& name) { return testfiles::ProgramPath(folder / name); }
    // Writes the image as FITS and frees it.
    std::string Write(const std::string& name, PixelBuffer* image) {
        std::string path = Path(name);
        image->state = kBufferStateChanged;
        EXPECT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits) << name;
        FreePixelBuffer(image);
        return path;
    }
    std::string Constant(const std::string& name, int columns, int rows, int bits, double value) {
        PixelBuffer* image = NewPixelBuffer(columns, rows, 1, bits);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) {
                if (bits == 16) reinterpret_cast<uint16_t*>(image->rowTable[r])[c] = uint16_t(value + r + c);
                else At(image, c, r) = float(value);
            }
        return Write(name, image);
    }

    // Picks the files in the current step and runs it.
    void Run(const std::vector<std::string>& paths) {
        PickStackFiles(stack.wizard, int(paths.size()));
        stack.picked = paths;
        SetStackCommand(window, kStackCommandStep);
        RunAstroStackStep(&stack);
    }
    // The wizard moved past the darks without any: to the flats when they
    // are wanted, else to the lights.
    void SkipDarks() {
        TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
        SetStackCommand(window, kStackCommandStep);
        RunAstroStackStep(&stack);
        ASSERT_EQ(stack.wizard.StackStep, (stack.wizard.options & kStackUseFlatField) ? kStackStepFlat : kStackStepLight);
    }
    std::vector<std::string> LinesStarting(const char* start) {
        std::vector<std::string> found;
        for (const std::string& l : stack.wizard.log)
            if (l.rfind(start, 0) == 0) found.push_back(l);
        return found;
    }
    std::string DocumentName() {
        char name[256] = "";
        CopyRecordText(name, sizeof name, FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName));
        return name;
    }
    PixelBuffer* Image(Cell* item) { return GetCurrentImage(item); }
    static float Blue(const PixelBuffer* image, int column, int row) {
        return reinterpret_cast<const float*>(image->rowTable[row])[4 * column];
    }

    uint32_t savedOptions = 0;
    EditingWindow* window = nullptr;
    AstroStack stack;
};

}  // namespace stackfixture
