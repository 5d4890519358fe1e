// The Help menu with the system's browser, mail client and ShellExecute
// replaced by a recording stand-in: which page or address is opened, the
// questions and alerts, and what is never started.
#include "commands/helpmenu.h"

#include <filesystem>

#include "commands/posix/helpcalls_fake.h"
#include "core/associations.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "core/settings.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "tests/commands/commandscript.h"

using namespace commandscript;

namespace {

// Each test sets the "Help Path" setting or the fake's registered commands, sends a Help command,
// and then reads what the fake would have started and which message boxes were shown. The folder
// is real, since whether a page exists on disk decides if it is opened locally.
class HelpMenu : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetHelpCallsFake();
        ResetCommandDialogFake();
        // Cleared here and again in TearDown, so a "Help Path" set by one test does not reach the
        // next.
        ClearSettingsList();
        // The blanks in the name force the path to be encoded, and the process number keeps test
        // runs side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("qv help " + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "pcb");
        std::filesystem::create_directories(folder / "sch");
        testfiles::WriteWholeFile((folder / "pcb" / "file_functions.htm").string(), "<html></html>");
        testfiles::WriteWholeFile((folder / "sch" / "file_functions.htm").string(), "<html></html>");
        // The program's path contains a blank and therefore stands in quotes; %1 marks where the
        // page goes. The mail command below has no blank in its path and goes without quotes.
        TheHelpCallsFake().browser = "\"C:\\Program Files\\Web\\browser.exe\" -nohome \"%1\"";
        TheHelpCallsFake().mail = "C:\\Mail\\MAILER.EXE /compose \"%1\"";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ClearSettingsList();
        CommandTest::TearDown();
    }
    std::string HelpFolder() { return testfiles::ProgramPath(folder); }
    std::vector<std::string> Started() {
        std::vector<std::string> out;
        // Program and parameters are joined into one string so that a single comparison covers
        // both.
        for (const auto& s : TheHelpCallsFake().started) out.push_back(s.program + " | " + s.parameters);
        return out;
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(HelpMenu, ALocalPageOpensInTheBrowserWithItsPathEncoded) {
    // Colons and both kinds of slash are left unencoded, and the loop below then turns the
    // backslashes into the forward slashes of a file URL.
    std::string expected = "file:///" + PercentEncode(HelpFolder(), ":/\\") + "/pcb/file_functions.htm";
    for (char& c : expected)
        if (c == '\\') c = '/';
    // Makes sure the folder really has blanks in it; without them the test would pass even if
    // nothing were encoded.
    ASSERT_NE(expected.find("qv%20help%20"), std::string::npos) << expected;
    // With or without the final backslash: the same page.
    for (std::string setting : {HelpFolder(), HelpFolder() + "\\"}) {
        // The fake keeps adding to its list, so it is emptied for each spelling of the folder.
        TheHelpCallsFake().started.clear();
        SetSetting("Help Path", setting.c_str());
        EXPECT_EQ(Command(CMD_HELP_PAGES, kSourceMouse), 1);
        EXPECT_EQ(Started(), std::vector<std::string>{"C:\\Program Files\\Web\\browser.exe | \"" + expected + "\""})
            << setting;
    }
    // A schematic window opens the "sch" page.
    TheHelpCallsFake().started.clear();
    // Only the low four bits hold the kind of editor; the high four are kept as they are.
    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kEditorSchematic);
    Command(CMD_HELP_PAGES, kSourceMouse);
    ASSERT_EQ(TheHelpCallsFake().started.size(), 1u);
    EXPECT_NE(TheHelpCallsFake().started[0].parameters.find("/sch/file_functions.htm"), std::string::npos);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(HelpMenu, AMissingPageAsksAndOnlyYesGoesOnline) {
    SetSetting("Help Path", HelpFolder().c_str());
    // The answers are used in order: the first command gets No and starts nothing, the second gets
    // Yes and opens the online page.
    TheMessageBoxFake().answers = {kMessageAnswerNo, kMessageAnswerYes};
    // SetUp() writes only file_functions.htm, so the how-to page is missing from the local folder.
    Command(CMD_HELP_HOW_TO, kSourceMouse);
    EXPECT_TRUE(Started().empty());
    Command(CMD_HELP_HOW_TO, kSourceMouse);
    EXPECT_EQ(Started(), std::vector<std::string>{"C:\\Program Files\\Web\\browser.exe | \"" + std::string(kMakerOnlineHelp) +
                                                  "howto/howto.htm\""});
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Quorvanta Help File Alert");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Beop", "Beop"}));
}

// A registered command is run only if it names an .exe. An empty one, a shell command and a batch
// file all have to end in the alert.
TEST_F(HelpMenu, ACommandWithoutAProgramIsTheAlertAndNeverRuns) {
    struct Case {
        const char* name;
        const char* browser;
    } cases[] = {
        {"none registered", ""},
        {"no .exe", "cmd /c start %1"},
        {"a script", "C:\\x\\open.bat \"%1\""},
    };
    for (const Case& c : cases) {
        ResetMessageBoxFake();
        TheHelpCallsFake().browser = c.browser;
        // Still 1: the command counts as handled even when it ends in an alert.
        EXPECT_EQ(Command(CMD_HELP_WEBSITE, kSourceMouse), 1) << c.name;
        EXPECT_TRUE(Started().empty()) << c.name;
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u) << c.name;
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Quorvanta Browser Alert") << c.name;
        // rfind() with position 0 can match only at the beginning, so this tests how the text
        // starts.
        EXPECT_EQ(TheMessageBoxFake().shown[0].text.rfind("No default browser has been established.", 0), 0u);
    }
    // The mail command is held to the same rule but has an alert of its own.
    TheHelpCallsFake().mail = "mailer %1";
    Command(CMD_HELP_SUPPORT_MAIL, kSourceMouse);
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(TheMessageBoxFake().shown.back().caption, "Quorvanta Mail Client Alert");
}

TEST_F(HelpMenu, TheSupportMailIsOneEncodedArgumentAndATemplateWithoutMarkIsKept) {
    // Quotes, blanks and an ampersand are chosen because they would end the quoted argument or
    // begin a new field of the address if they went in unencoded.
    TheHelpCallsFake().user = "Pat \"Q\" Lee";
    TheHelpCallsFake().computer = "LAB 7&x";
    Command(CMD_HELP_SUPPORT_MAIL, kSourceMouse);
    ASSERT_EQ(TheHelpCallsFake().started.size(), 1u);
    const auto& mail = TheHelpCallsFake().started[0];
    EXPECT_EQ(mail.program, "C:\\Mail\\MAILER.EXE");
    std::string address = SupportMailAddress("Pat \"Q\" Lee", "LAB 7&x");
    EXPECT_EQ(mail.parameters, "/compose \"" + address + "\"");
    // The quote becomes %22, the ampersand %26 and the square brackets %5B and %5D, so the names
    // stay inside the subject.
    EXPECT_NE(address.find("from%20Pat%20%22Q%22%20Lee%20%5BLAB%207%26x%5D"), std::string::npos) << address;
    EXPECT_NE(address.find("&body=Dear%20Tech%20Weenie%20--%20"), std::string::npos) << address;
    // Two line ends, each %0D%0A, followed by an encoded question mark.
    EXPECT_NE(address.find("%0D%0A%0D%0A%3F"), std::string::npos) << address;
    EXPECT_EQ(address.find(' '), std::string::npos);

    TheHelpCallsFake().started.clear();
    // Without a %1 there is no place for the address, so the parameters stay exactly "-new" and
    // nothing is appended.
    TheHelpCallsFake().mail = "\"C:\\Mail\\mailer.exe\" -new";
    Command(CMD_HELP_SUPPORT_MAIL, kSourceMouse);
    EXPECT_EQ(Started(), std::vector<std::string>{"C:\\Mail\\mailer.exe | -new"});
}

TEST_F(HelpMenu, TheWebPagesAndTheHelpPathDialog) {
    Command(CMD_HELP_UPDATES, kSourceMouse);
    EXPECT_EQ(Started(), std::vector<std::string>{"C:\\Program Files\\Web\\browser.exe | \"" + std::string(kMakerWebSite) +
                                                  "/Updates.htm\""});
    Command(CMD_HELP_SETUP_PATH, kSourceMouse);
    // Choosing the help folder is left to a dialog, which the fake records by name and number.
    EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{"SetupHelpPath 16211"});
    // A code the Help menu does not know is passed over with 0, unlike the alerts above, which
    // return 1.
    EXPECT_EQ(Command(0x3F5A, kSourceMouse), 0) << "an unknown Help code";
}
