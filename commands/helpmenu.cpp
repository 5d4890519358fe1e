// The Help menu (helpmenu.h).
#include "commands/helpmenu.h"

#include "commands/helpcalls.h"
#include "core/associations.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/programpath.h"
#include "resources/commandcodes.rh"

// Turns Help menu codes into a page or web address for the browser, a support mail, or the set-up
// dialog. A help page is first sought as a local file; if it is missing and the user agrees, its
// on-line address takes its place. Page and web addresses meet in OpenInBrowser, while the mail
// goes through SendSupportMail; both need a program from the registered command line before they
// start anything, and both fall back on NoProgramAlert. No state is kept here between calls.
const char kMakerWebSite[] = "https://www.merivolde.example";
const char kMakerOnlineHelp[] = "https://www.merivolde.example/help/";
const char kSupportMailAddress[] = "support@merivolde.example";
const char kSupportTelephone[] = "+1 555 0100";

namespace {

constexpr const char* kMissingPageQuestion =
    "The specified Help File cannot be located on\nyour local hard drive.\n\nWould you like to access the help "
    "system over\nthe internet?";
constexpr const char* kNoProgramText = "\n\nTo correct this problem, it may be necessary\nto contact corporate headquarters at:\n";

// Asks the question or tells the alert with the cross-hair out of the way.
int AskWithCursorSuspended(EditingWindow* window, const std::string& text, const char* caption, unsigned style) {
    // The two SuspendCursor calls must stay paired around the modal box, so the answer is held
    // until the cross-hair has been released.
    SuspendCursor(window, 1);
    int answer = ShowMessageBox(window ? window->Frame : nullptr, text.c_str(), caption, style);
    SuspendCursor(window, 0);
    return answer;
}

void NoProgramAlert(EditingWindow* window, const char* what, const char* caption) {
    PlayBeop();
    std::string text = std::string("No default ") + what + " has been established." + kNoProgramText + kSupportTelephone;
    AskWithCursorSuspended(window, text, caption, kMessageBoxOk);
}

// The browser opens the address; without one (or with a command that names
// no program) the alert.
void OpenInBrowser(EditingWindow* window, const std::string& address, const char* alertCaption) {
    std::string program, parameters;
    // Only the program is used from the registered command line. The parameters built here are
    // dropped and the quoted address is passed alone, so the command's own options do not reach
    // the browser.
    if (!BuildAddressCommand(HelpBrowserCommand(), address, &program, &parameters)) {
        NoProgramAlert(window, "browser", alertCaption);
        return;
    }
    StartHelpProgram(program, "\"" + address + "\"");
}

void OpenHelpPage(EditingWindow* window, const char* folder, const char* page) {
    std::string path = LocalHelpPagePath(folder, page);
    std::string address;
    // Only a plain file counts as found; a folder of that name leads to the question as well.
    if (GetPathKind(path.c_str()) == kPathFile) {
        address = LocalHelpAddress(path);
    } else {
        PlayBeop();
        // No and Cancel both leave here with nothing opened.
        if (AskWithCursorSuspended(window, kMissingPageQuestion, "Quorvanta Help File Alert", kMessageBoxYesNoCancel) !=
            kMessageAnswerYes)
            return;
        // Folder and page are encoded separately and joined by a literal '/', which encoding them
        // together might have altered: "tips" and "tips.htm" add "tips/tips.htm".
        address = std::string(kMakerOnlineHelp) + PercentEncode(folder) + "/" + PercentEncode(page);
    }
    OpenInBrowser(window, address, "Quorvanta Help Browser Alert");
}

void SendSupportMail(EditingWindow* window) {
    std::string address = SupportMailAddress(HelpUserName(), HelpComputerName());
    std::string program, parameters;
    // The template is used as written: an address appended to a template
    // that does not ask for one could start a different action.
    if (!BuildAddressCommand(HelpMailCommand(), address, &program, &parameters, 0)) {
        NoProgramAlert(window, "mail client", "Quorvanta Mail Client Alert");
        return;
    }
    // Here the parameters built from the registered template are passed on, unlike in
    // OpenInBrowser, which substitutes the bare address.
    StartHelpProgram(program, parameters);
}

}  // namespace

std::string LocalHelpPagePath(const char* folder, const char* page) {
    char setting[256] = {};
    GetSetting("Help Path", setting, sizeof setting);
    std::string base;
    // An empty setting, or one that starts with a blank or control character, selects the
    // program's folder. The cast keeps letters above 127 from comparing as negative and being
    // taken for blanks.
    if (uint8_t(setting[0]) < '!') {
        char program[1024] = {};
        GetProgramFolder(program, sizeof program);
        // "Help" is joined without a separator, so the program folder has to end in one.
        base = std::string(program) + "Help";
    } else {
        base = setting;
        // One final '\' is dropped because the return line adds its own: "D:\Docs\" with "tips"
        // and "tips.htm" gives "D:\Docs\tips\tips.htm".
        if (!base.empty() && base.back() == '\\') base.pop_back();
    }
    return base + "\\" + folder + "\\" + page;
}

std::string LocalHelpAddress(const std::string& path) {
    std::string forward = path;
    for (char& c : forward)
        if (c == '\\') c = '/';
    return "file:///" + PercentEncode(forward, ":/");
}

std::string SupportMailAddress(const std::string& user, const std::string& computer) {
    std::string subject = "Technical Support Question from " + user + " [" + computer + "]";
    std::string body = "Dear Tech Weenie -- Please answer the following question:\r\n\r\n?";
    // Subject and body are encoded one by one, so that a '&' or '?' in a user or computer name
    // cannot begin a new field; the literal separators are added outside the encoding.
    return "mailto:" + PercentEncode(kSupportMailAddress, "@") + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(body);
}

int OnHelpCommand(EditingWindow* window, uint32_t code, int32_t source) {
    switch (code) {
    case CMD_HELP_PAGES: {
        // Without a window, or in an editor of another kind, the "pcb" page is shown.
        bool schematic = window && EditorKindOf(window) == kEditorSchematic;
        OpenHelpPage(window, schematic ? "sch" : "pcb", "file_functions.htm");
        return 1;
    }
    case CMD_HELP_TIPS: OpenHelpPage(window, "tips", "tips.htm"); return 1;
    case CMD_HELP_HOW_TO: OpenHelpPage(window, "howto", "howto.htm"); return 1;
    case CMD_HELP_UPDATES: OpenInBrowser(window, std::string(kMakerWebSite) + "/Updates.htm", "Quorvanta Browser Alert"); return 1;
    case CMD_HELP_WEBSITE: OpenInBrowser(window, kMakerWebSite, "Quorvanta Browser Alert"); return 1;
    case CMD_HELP_SUPPORT_MAIL: SendSupportMail(window); return 1;
    case CMD_HELP_SETUP_PATH:
        SuspendCursor(window, 1);
        OpenCommandDialog(window, "SetupHelpPath", CMD_HELP_SETUP_PATH);
        SuspendCursor(window, 0);
        return 1;
    case CMD_HELP_ABOUT:
    case CMD_HELP_FEATURES:
    case CMD_HELP_OVERVIEW: return 1;   // the frame shows these boxes
    default: ErrorBeep(); return 0;
    }
}
