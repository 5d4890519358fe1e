// The program's icon in the taskbar's notification area: put up by the
// command line's tray switch or the "Quick Launch" setting, taken down when
// the user closes the quick launch. The icon belongs to the quick-launch
// window (shell/win32/quicklaunch.cpp); the native build answers as a shell
// that refuses, and tests script the answer through the log below.
#pragma once

// 1 while the tray icon is up, else 0.
extern int TrayIconShown;

// What ShowTrayIcon is asked to do; the values of the shell's own codes.
constexpr int kTrayIconAdd = 0;      // put the icon up
constexpr int kTrayIconDelete = 2;   // take it down

// Puts the icon up or takes it down. Non-zero when the shell did it (and
// TrayIconShown then follows: 1 after kTrayIconAdd, 0 after
// kTrayIconDelete); 0 when it refused, and nothing changes.
int ShowTrayIcon(int action);

// ---- Test hook: while a log is set, every call is recorded in it and
// answered with `answer` in place of the shell.
struct TrayIconLog {
    int adds;      // calls with kTrayIconAdd
    int deletes;   // calls with kTrayIconDelete
    int answer;    // what the "shell" answers
};
void RecordTrayIconForTest(TrayIconLog* log);

// ---- The shell's share: the notification-area call itself. Non-zero when
// the shell did it.
int PlatformShowTrayIcon(int action);
