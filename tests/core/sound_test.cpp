// The sound signals against the recording fake of the platform: which WAV is
// started, when the system beep stands in for it, and the visual sound that
// replaces both when the option "Use Soundblaster Tones" is off.
#include "core/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"
#include "platform/posix/sound_fake.h"

namespace {

using SignalFunction = int (*)();

struct SignalCase {
    SignalFunction play;
    const char* resource;
    const char* visual;
};

// Rows stand in the order of the signal numbers, because the last test indexes this table with 0
// up to kSoundSignalCount - 1. A row out of place fails there, and a new signal needs its row here
// or that loop reads past the end.
const SignalCase kSignals[] = {
    {PlayTick, "Tick", "TICK"},          {PlayPeep, "Peep", "Peep"},
    {ErrorBeep, "Beep", "Beep"},         {PlayBeop, "Beop", "BEOP"},
    {PlayBeeBeep, "BeeBeep", "BeeBeep"}, {PlayAhHa, "Ahha", "Ah-Ha"},
    {PlayOhOh, "Ohoh", "Oh-Oh"},         {PlayScreech, "Skid", "Screech"},
    {PlayBlast, "Alarm", "Blast"},       {PlayFinished, "Fini", "Finished"},
};

// Sixteen bytes hold the eight characters a visual sound keeps and the closing zero. An empty
// result means that nothing is shown.
std::string VisualText() {
    char buffer[16];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendVisualSound(out);
    return buffer;
}

// AgeVisualSound returns nonzero as long as a name was showing when it was called, so the loop
// ends at the first call that finds none.
void ClearVisualSound() {
    while (AgeVisualSound()) {
    }
}

// OptionFlags, the visual sound and the fake are shared by the whole program. They are set to a
// known state before a test and put back after it, so that no test depends on which one ran
// before.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSoundFake();
        savedOptions = OptionFlags;
        OptionFlags = kDefaultOptionFlags;
        ClearVisualSound();
    }
    void TearDown() override {
        OptionFlags = savedOptions;
        ClearVisualSound();
        ResetSoundFake();
    }
    uint32_t savedOptions = 0;
};

TEST_F(SoundTest, TheOptionIsOnByDefault) {
    EXPECT_TRUE(kDefaultOptionFlags & kOptionSoundblasterTones);
}

TEST_F(SoundTest, EachSignalPlaysItsOwnResource) {
    LoadSoundResources();
    for (const SignalCase& s : kSignals) {
        TheSoundFake().played.clear();
        EXPECT_EQ(s.play(), 1) << s.resource;
        EXPECT_EQ(TheSoundFake().played, std::vector<std::string>{s.resource});
    }
    EXPECT_EQ(TheSoundFake().beeps, 0);
    EXPECT_EQ(VisualText(), "");
}

TEST_F(SoundTest, SignalsBeepUntilTheResourcesAreLoaded) {
    // This has to be set before the load, since the load is what looks for the resources.
    TheSoundFake().resourcesPresent = false;
    LoadSoundResources();   // as before the ninth tick: nothing found
    int beeps = 0;
    for (const SignalCase& s : kSignals) {
        EXPECT_EQ(s.play(), 0) << s.resource;
        EXPECT_EQ(TheSoundFake().beeps, ++beeps) << s.resource;
    }
    EXPECT_TRUE(TheSoundFake().played.empty());
    EXPECT_EQ(VisualText(), "");
}

TEST_F(SoundTest, AWaveThatCannotBePlayedBeepsInstead) {
    LoadSoundResources();
    // The device fails only after the resources were found, so these beeps come from the failed
    // start and not from a missing resource.
    TheSoundFake().deviceWorks = false;
    EXPECT_EQ(ErrorBeep(), 0);
    EXPECT_EQ(PlayFinished(), 0);
    EXPECT_EQ(TheSoundFake().beeps, 2);
    EXPECT_TRUE(TheSoundFake().played.empty());
}

TEST_F(SoundTest, WithTheOptionOffTheNameIsShownAndNothingSounds) {
    LoadSoundResources();
    OptionFlags &= ~kOptionSoundblasterTones;
    for (const SignalCase& s : kSignals) {
        EXPECT_EQ(s.play(), 0) << s.resource;
        EXPECT_EQ(VisualText(), s.visual);
    }
    EXPECT_TRUE(TheSoundFake().played.empty());
    EXPECT_EQ(TheSoundFake().beeps, 0);
}

TEST_F(SoundTest, VisualSoundGoesAfterThreeSecondChanges) {
    OptionFlags &= ~kOptionSoundblasterTones;
    EXPECT_EQ(AgeVisualSound(), 0);   // nothing shown: nothing counted
    ErrorBeep();
    EXPECT_EQ(AgeVisualSound(), 1);
    EXPECT_EQ(AgeVisualSound(), 1);
    EXPECT_EQ(VisualText(), "Beep");
    PlayBeop();                       // a new signal starts its own three seconds
    EXPECT_EQ(AgeVisualSound(), 1);
    EXPECT_EQ(AgeVisualSound(), 1);
    EXPECT_EQ(VisualText(), "BEOP");
    // The third change removes the text but still returns 1, because a name was showing when it
    // began. The next call returns 0.
    EXPECT_EQ(AgeVisualSound(), 1);
    EXPECT_EQ(VisualText(), "");
    EXPECT_EQ(AgeVisualSound(), 0);
}

TEST_F(SoundTest, VisualSoundKeepsEightCharacters) {
    OptionFlags &= ~kOptionSoundblasterTones;
    PlaySoundResource(nullptr, "Overlong name");
    EXPECT_EQ(VisualText(), "Overlong");
    // Room for three characters and the closing zero, so "Overlong" is cut to "Ove" and the cursor
    // reports it.
    char small[4];
    OutCursor out = OutCursorOf(small, sizeof small);
    EXPECT_EQ(AppendVisualSound(out), 3);
    EXPECT_TRUE(out.truncated);
    EXPECT_STREQ(small, "Ove");
    PlaySoundResource(nullptr, nullptr);   // no name: nothing shown
    EXPECT_EQ(VisualText(), "");
}

TEST_F(SoundTest, ResourcesAreFoundByTheirNames) {
    LoadSoundResources();
    for (int signal = 0; signal < kSoundSignalCount; signal++) {
        SCOPED_TRACE(kSignals[signal].resource);
        EXPECT_STREQ(SoundResourceName(signal), kSignals[signal].resource);
        EXPECT_STREQ(SoundVisualName(signal), kSignals[signal].visual);
        ASSERT_NE(SoundResource(signal), nullptr);
        // The fake hands out the resource's name as its data, so the text behind the pointer tells
        // which resource was found.
        EXPECT_STREQ(static_cast<const char*>(SoundResource(signal)), kSignals[signal].resource);
    }
    // The first number past the end and a negative one must both be refused, not used as an index.
    EXPECT_EQ(SoundResource(kSoundSignalCount), nullptr);
    EXPECT_EQ(SoundResource(-1), nullptr);
    EXPECT_STREQ(SoundResourceName(kSoundSignalCount), "");
}

}  // namespace
