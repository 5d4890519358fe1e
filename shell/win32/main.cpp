// The program's entry point: a start with arguments hands them to the
// program that already runs and ends; otherwise this process becomes the one
// running program. It reads the settings, creates the hidden quick-launch
// window with its 55 ms timer, and runs the message loop; everything else
// happens on the timer's ticks.
#include <windows.h>

#include "core/settings.h"
#include "render/repaint.h"
#include "shell/quicklaunch.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const char* commandLine = GetCommandLineA();
    if (!IsBareProgramStart(commandLine)) {
        if (HWND running = FindRunningInstance()) {
            ForwardCommandLine(running, commandLine);
            return 0;
        }
    }

    AppInstance = instance;
    ProgramCommandLine = commandLine;
    char programPath[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, programPath, sizeof programPath);
    SetProgramPathStem(length > 0 && length < sizeof programPath ? programPath : "Quorvanta.exe");
    OsVersionInfo.dwOSVersionInfoSize = sizeof OsVersionInfo;
    GetVersionExA(&OsVersionInfo);

    int settingsRead = ReadSettingsFile(SettingsFilePathOfProgram().c_str());
    MoveOldReCallList();
    if (!settingsRead) MoveOldRegistrySettings();   // an older version's only settings

    HWND quickLaunch = CreateQuickLaunchWindow(instance);
    if (!quickLaunch) return 1;
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(TRUE), 0);
    InstallKeystrokeMacroHook();
    SetTimer(quickLaunch, kProgramTimerId, kProgramTimerMilliseconds, nullptr);
    StartRepaintHelpers();   // this thread draws the windows

    int exitCode = RunMessageLoop();

    if (SettingsListHead.value != 0) WriteSettingsFile();
    RemoveKeystrokeMacroHook();
    if (TrayIconShown) ShowTrayIcon(kTrayIconDelete);
    return exitCode;
}
