// The graphic commands' dialogs on Windows: the template's procedure chosen
// by its name, opened modally on the editing window's frame.
#include "graphic/dialogcalls.h"

#include <cstring>

#include "core/datafile.h"
#include "dialogs/win32/dialogs.h"

namespace {

struct CommandDialog {
    const char* templateName;
    DLGPROC proc;
};
// The dialogs the graphic commands open that this build has.
const CommandDialog kCommandDialogs[] = {
    {"ZoomScale", ParameterDialogProc},
    {"RotationAngle", ParameterDialogProc},
    {"ScalingFactor", ParameterDialogProc},
    {"XYPosition", ParameterDialogProc},
    {"LocateComponent", ParameterDialogProc},
    {"SelectLayer", SelectLayerProc},
    {"SetupLibraryFiles", SetupLibraryFilesProc},
    {"SetupHelpPath", SetupHelpPathProc},
    {"SetupGridSnaps", SetupGridSnapsProc},
    {"AutoRoute", AutoRouteProc},
    {"SetupLayers", SetupLayersProc},
    {"FileParameters", FileParametersProc},
    {"NetListOut", ParameterDialogProc},
    {"NetListIn", ParameterDialogProc},
    {"BomImport", ParameterDialogProc},
    {"LibraryGroupName", ParameterDialogProc},
    {"BomOut", BomOutProc},
    {"ResequenceComponents", ResequenceComponentsProc},
};

}  // namespace

intptr_t OpenCommandDialog(EditingWindow* window, const char* templateName, int init) {
    for (const CommandDialog& d : kCommandDialogs) {
        if (std::strcmp(d.templateName, templateName) != 0) continue;
        HWND owner = reinterpret_cast<HWND>(window->Frame);
        return intptr_t(DialogBoxParamA(GetModuleHandleA(nullptr), templateName, owner, d.proc, LPARAM(init)));
    }
    return kNoSuchDialog;
}

int OpenToolWindow(EditingWindow* window, int tool) {
    switch (tool) {
    case kToolQueryItems: return OpenQueryItemsWindow(window);
    case kToolQuerySequence: return OpenQuerySequenceWindow(window);
    case kToolCapture: return OpenCaptureWindow(window);
    case kToolQuickZoom: return OpenQuickZoomWindow(window);
    case kToolPickComponents: return OpenPickComponentsWindow(window);
    case kToolGisDataWindow: return OpenGisDataWindow(window);
    case kToolEmbroideryBox: {   // the thread colours of embroidery documents
        if (!window || EditorKindOf(window) != kEditorEmbroidery) return 0;
        // Its sliders are the common controls' trackbars.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        HWND frame = reinterpret_cast<HWND>(window->Frame);
        HWND box = CreateDialogParamA(GetModuleHandleA(nullptr), "EmbroideryBox", frame, EmbroideryBoxProc,
                                      LPARAM(window));
        return box != nullptr;
    }
    default: return 0;   // the other tool windows are not in this build yet
    }
}
