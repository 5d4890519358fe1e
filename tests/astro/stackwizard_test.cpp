// The stacking wizard's steps driven by scripts: the questions of the empty
// steps and their answers, picks trimming the log, option changes that drop
// previews, the result texts and the way to "Finish".
#include "astro/stackwizard.h"

#include <gtest/gtest.h>

#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"

namespace {

// Drives the wizard record alone: no window, no files and no worker. Message boxes and sounds go
// to fakes, which the tests load with answers and read back.
class StackWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The option flags are global; they are saved here and put back in TearDown so that other
        // tests see them unchanged.
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;   // signals are played, so the fake names them
        LoadSoundResources();
        ResetSoundFake();
        ResetMessageBoxFake();
        ClearSettingsList();
        StartStackWizard(w);
    }
    void TearDown() override {
        OptionFlags = savedOptions;
        ClearSettingsList();
    }
    std::vector<std::string> Sounds() { return TheSoundFake().played; }
    // Turns a signal into the resource name the fake records, so the expectations need not spell
    // out those names.
    static std::string Name(int signal) { return SoundResourceName(signal); }

    uint32_t savedOptions = 0;
    StackWizard w;
};

TEST_F(StackWizardTest, OpensOnTheDarkStep) {
    EXPECT_EQ(w.StackStep, kStackStepDark);
    EXPECT_EQ(w.log, std::vector<std::string>{"No actions yet performed."});
    EXPECT_EQ(w.stepText, "Step 1:  Select desired Dark-frame files.\nStep 2:  Click \"Next\" to continue.");
    EXPECT_EQ(w.nextText, "Next");
    EXPECT_EQ(ChooseStackNext(w, false), kStackNextRunStep);
    // While a step is running, the same button asks for an abort.
    EXPECT_EQ(ChooseStackNext(w, true), kStackNextAbortRun);
}

TEST_F(StackWizardTest, EmptyStepsAskAndMoveOnlyOnYes) {
    struct Case {
        const char* name;
        int32_t step;
        int options;
        bool hasDark;
        int answer;
        const char* caption;
        int32_t stepAfter;
        const char* logAfter;   // null: nothing logged
        const char* textStart;  // start of the step text after, null: unchanged
    };
    // Steps are given as plain numbers: 1 for darks, 4 for flats, 16 for lights. "Yes" on the dark
    // step goes to 4 when flats are wanted and straight to 16 otherwise. The other two answers
    // leave the step as it is.
    const Case cases[] = {
        {"dark, yes, flats wanted", 1, kStackUseFlatField, false, kMessageAnswerYes, "Dark-frame Warning", 4,
         "Dark-frame subtraction has been bypassed.", "Step 3:  Select desired Flat Field files."},
        {"dark, yes, no flats", 1, 0, false, kMessageAnswerYes, "Dark-frame Warning", 16,
         "Dark-frame subtraction has been bypassed.", "Step 3:  Select desired Astro Image files."},
        {"dark, no", 1, 0, false, kMessageAnswerNo, "Dark-frame Warning", 1, nullptr, nullptr},
        {"dark, cancel", 1, 0, false, kMessageAnswerCancel, "Dark-frame Warning", 1, nullptr, nullptr},
        {"flat, yes", 4, kStackUseFlatField, false, kMessageAnswerYes, "Flat-field Warning", 16,
         "Flat-field compensation has been bypassed.", "Step 5:  Select desired Astro Image files."},
        {"light with dark, yes", 16, 0, true, kMessageAnswerYes, "Astro-image Warning", 192,
         "Astro-image processing has been bypassed.", nullptr},
        {"light with dark, no", 16, 0, true, kMessageAnswerNo, "Astro-image Warning", 16, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundFake();
        ResetMessageBoxFake();
        StartStackWizard(w);
        w.StackStep = c.step;
        w.options = c.options;
        w.hasDark = c.hasDark;
        std::string textBefore = w.stepText;
        // The answer has to be queued before the question is asked, because the fake replies at
        // once.
        TheMessageBoxFake().answers.push_back(c.answer);
        BeginStackStep(w);   // drops the last line, as every step does
        // The result tells whether the wizard moved on, which in this table is the same as a
        // "yes".
        EXPECT_EQ(AnswerEmptyStackStep(w, nullptr), c.stepAfter != c.step);
        EXPECT_EQ(Sounds(), std::vector<std::string>{Name(kSoundBeop)});
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        const ShownMessageBox& box = TheMessageBoxFake().shown[0];
        EXPECT_EQ(box.caption, c.caption);
        // The second button, "No", is the default, so pressing Enter by reflex does not skip a
        // step.
        EXPECT_EQ(box.style, kMessageBoxYesNoCancel | kMessageBoxDefaultSecond);
        // On the light step a loaded dark can be opened as the result instead, so the question
        // differs there.
        const char* question = c.step == 16 ? "Do you wish to open the dark-frame as an image?" : "ARE YOU SURE?";
        EXPECT_NE(box.text.find(question), std::string::npos) << box.text;
        EXPECT_EQ(w.StackStep, c.stepAfter);
        std::vector<std::string> log;
        if (c.logAfter) log.push_back(c.logAfter);
        // The opening line has been dropped by now, so the log holds the bypass line alone or
        // nothing.
        EXPECT_EQ(w.log, log);
        if (c.textStart) EXPECT_EQ(w.stepText.rfind(c.textStart, 0), 0u) << w.stepText;
        else EXPECT_EQ(w.stepText, textBefore);
        // "Next" is disabled when a bypass leads to a step that still needs files. Bypassing the
        // lights leaves nothing to pick, so the button stays enabled.
        EXPECT_EQ(w.nextEnabled, !(c.logAfter && c.step != 16));
    }
    // The bypassed light step ends the wizard on the next "Next".
    EXPECT_EQ(ChooseStackNext(w, false), kStackNextRunStep);
    w.StackStep = kStackStepAccepted;
    EXPECT_EQ(ChooseStackNext(w, false), kStackNextEnd);
}

TEST_F(StackWizardTest, EmptyLightStepWithoutDarkOnlyTells) {
    // With no dark loaded there is nothing to open in place of a light, so the wizard shows a
    // plain notice. No answer is queued, and the step must stay where it is.
    w.StackStep = kStackStepLight;
    EXPECT_EQ(AnswerEmptyStackStep(w, nullptr), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, "You have not yet selected any astro-image to be stacked.");
    EXPECT_EQ(TheMessageBoxFake().shown[0].style, kMessageBoxOk);
    EXPECT_EQ(w.StackStep, kStackStepLight);
}

TEST_F(StackWizardTest, PicksKeepTheEarlierStepsLines) {
    struct Case {
        const char* name;
        int32_t step;
        bool hasFlat;
        int count;
        int role;
        int32_t stepAfter;
        size_t kept;
        const char* line;
    };
    // A pick adds the step's second bit: 1 becomes 3, 4 becomes 12 and 16 becomes 48. Picking
    // again on such a step leaves it unchanged.
    const Case cases[] = {
        {"one dark", 1, false, 1, kStackRoleDark, 3, 0, "A single Dark-frame file has been selected."},
        {"darks again", 3, false, 4, kStackRoleDark, 3, 0, "Multiple Dark-frame files have been selected."},
        {"one flat", 4, false, 1, kStackRoleFlat, 12, 1, "A single Flat-field file has been selected."},
        {"lights after a flat", 16, true, 2, kStackRoleLight, 48, 2, "Multiple Astro-image file have been selected."},
        {"light, no flat", 48, false, 1, kStackRoleLight, 48, 1, "A single Astro-image file has been selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four lines show how far the log is cut back. The dark step keeps none and the flat step
        // one; the light step keeps two with a flat and one without. "lights after a flat" thus
        // ends with "one", "two" and the new line.
        w.log = {"one", "two", "three", "four"};
        w.StackStep = c.step;
        w.hasFlat = c.hasFlat;
        // Disabled beforehand, so the check below proves that the pick enables it.
        w.nextEnabled = false;
        EXPECT_EQ(PickStackFiles(w, c.count), c.role);
        EXPECT_EQ(w.StackStep, c.stepAfter);
        ASSERT_EQ(w.log.size(), c.kept + 1);
        EXPECT_EQ(w.log.back(), c.line);
        EXPECT_TRUE(w.nextEnabled);
    }
}

TEST_F(StackWizardTest, UncheckingFlatFieldInTheLightStepDropsFlatAndLight) {
    w.options = kStackUseFlatField;
    w.StackStep = kStackStepLightPicked;
    w.hasFlat = w.hasLight = true;
    bool ask = true;
    // The result is a mask of the roles whose previews must go. The light goes with the flat
    // because it was calibrated with it.
    EXPECT_EQ(ChangeStackOption(w, kStackUseFlatField, false, &ask), kStackRoleFlat | kStackRoleLight);
    EXPECT_FALSE(ask);
    EXPECT_FALSE(w.hasFlat || w.hasLight);
    EXPECT_EQ(Sounds(), std::vector<std::string>{Name(kSoundBeep)});
    EXPECT_EQ(w.log, (std::vector<std::string>{"No actions yet performed.", "The flat-field has been discarded",
                                                "The flat adjusted astro-image has been discarded"}));
    // The picked bit is gone as well: the wizard falls back from 48 to 16 and waits for a new
    // choice of lights.
    EXPECT_EQ(w.StackStep, kStackStepLight);
    // Without the flat step the light step is numbered 3 and 4 instead of 5 and 6.
    EXPECT_EQ(w.stepText, "Step 3:  Select desired Astro Image files.\nStep 4:  Click \"Next\" to continue.");
    char flags[8];
    GetSetting("Astro Open Flags", flags, sizeof flags);
    // The change is written to the settings at once, as two hexadecimal digits even for zero.
    EXPECT_STREQ(flags, "00");
}

TEST_F(StackWizardTest, OptionChangesTable) {
    struct Case {
        const char* name;
        int32_t step;
        int optionsBefore;
        bool hasLight;
        int option;
        bool checked;
        int dropped;
        int sound;
        int32_t stepAfter;
        bool ask;
        const char* flags;
    };
    // Flats or star trails switched on with a light loaded drop that light and move the step back.
    // Deviant removal keeps it, as the light's own calibration is not affected. In these rows the
    // sound depends on whether a light is loaded, not on whether it is dropped.
    const Case cases[] = {
        {"flat on in the dark step", 3, 0, false, kStackUseFlatField, true, 0, kSoundPeep, 3, false, "01"},
        {"flat on in the light step", 48, 0, true, kStackUseFlatField, true, kStackRoleLight, kSoundBeep, 4, false, "01"},
        {"derotation off before the light step", 12, 0x05, false, kStackDerotation, false, 0, kSoundPeep, 12, false, "01"},
        {"star trails on in the light step", 48, 0, true, kStackStarTrails, true, kStackRoleLight, kSoundBeep, 16, false, "10"},
        {"deviants on, light loaded", 48, 0x01, true, kStackRemoveDeviants, true, 0, kSoundBeep, 48, true, "03"},
        {"skew off, nothing loaded", 16, 0x09, false, kStackSkewAlignment, false, 0, kSoundPeep, 16, false, "01"},
        {"colour on", 1, 0x01, false, kStackColorMatrix, true, 0, kSoundPeep, 1, true, "21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundFake();
        StartStackWizard(w);
        w.StackStep = c.step;
        w.options = c.optionsBefore;
        w.hasLight = c.hasLight;
        // Preset to the opposite of the expected value, so the call has to write it in both
        // directions.
        bool ask = !c.ask;
        EXPECT_EQ(ChangeStackOption(w, c.option, c.checked, &ask), c.dropped);
        EXPECT_EQ(ask, c.ask);
        EXPECT_EQ(Sounds(), std::vector<std::string>{Name(c.sound)});
        EXPECT_EQ(w.StackStep, c.stepAfter);
        // A dropped preview adds one line to the opening line; otherwise the log stays as it was.
        EXPECT_EQ(w.log.size(), c.dropped ? 2u : 1u);
        char flags[8];
        GetSetting("Astro Open Flags", flags, sizeof flags);
        EXPECT_STREQ(flags, c.flags);
    }
}

TEST_F(StackWizardTest, ResultTexts) {
    struct Case {
        int count;
        const char* dark;
        const char* flat;
    };
    // Zero and one have sentences of their own. Small counts are spelled out, as with three, while
    // 12 appears in digits.
    const Case cases[] = {
        {0, "No dark-frames selected", "No flat-fields selected"},
        {1, "A single dark-frame has been acquired.", "A single flat-field has been acquired."},
        {3, "The average of three Dark-frames has been computed.", "The average of three flat-fields has been computed."},
        {12, "The average of 12 Dark-frames has been computed.", "The average of 12 flat-fields has been computed."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkStepResult(c.count), c.dark);
        EXPECT_EQ(FlatStepResult(c.count), c.flat);
    }
    EXPECT_EQ(StackResult(9), "The average of nine Astro-images has been computed.");
}

TEST_F(StackWizardTest, ThreeDarksThenOneLightReachFinish) {
    w.options = kStackUseFlatField;
    PickStackFiles(w, 3);
    ASSERT_EQ(ChooseStackNext(w, false), kStackNextRunStep);
    // The start of the step removes the pick's line, so the result that EndDarkStep adds stands
    // alone in the log.
    BeginStackStep(w);
    EndDarkStep(w, DarkStepResult(3));
    EXPECT_EQ(w.log, std::vector<std::string>{"The average of three Dark-frames has been computed."});
    // The flat option set at the top sends the wizard here instead of directly to the lights.
    EXPECT_EQ(w.StackStep, kStackStepFlat);

    TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
    BeginStackStep(w);   // "Next" on the flat step with nothing picked
    ASSERT_EQ(AnswerEmptyStackStep(w, nullptr), 1);
    EXPECT_EQ(w.log, std::vector<std::string>{"Flat-field compensation has been bypassed."})
        << "a step's start drops the last line, whatever it reported";

    w.hasFlat = false;
    PickStackFiles(w, 1);
    // Set by hand, since no file is loaded in this test.
    w.hasLight = true;
    BeginStackStep(w);
    AcceptSingleLight(w);
    EXPECT_EQ(w.StackStep, kStackStepAccepted);
    EXPECT_EQ(w.nextText, "Finish");
    // With flats wanted, darks, flats and lights take two numbers each, so the closing step is
    // number 7 even though the flats were bypassed.
    EXPECT_EQ(w.stepText, "Step 7:  Click \"Finish\" to accept the image.");
    EXPECT_EQ(ChooseStackNext(w, false), kStackNextEnd);
}

TEST_F(StackWizardTest, StackEndsWithItsCountAndFinish) {
    w.StackStep = kStackStepLightPicked;
    EndStack(w, 20);
    EXPECT_EQ(w.log.back(), "The average of 20 Astro-images has been computed.");
    // Flats are off here, so the lights took steps 3 and 4 and the closing text begins at 5.
    EXPECT_EQ(w.stepText, "Step 5:  Image processing complete.\nStep 6:  Click \"Finish\" to accept the image.");
    EXPECT_EQ(w.nextText, "Finish");
    EXPECT_EQ(ChooseStackNext(w, false), kStackNextEnd);
    // One confirming signal ends the stack; the list is compared whole, so a second sound would
    // fail the test.
    EXPECT_EQ(Sounds(), std::vector<std::string>{Name(kSoundPeep)});
}

}  // namespace
