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
// The dialogs the graphic and net commands open by template name; a name
// not listed answers kNoSuchDialog.
const CommandDialog kCommandDialogs[] = {
    {"ZoomScale", ParameterDialogProc},
    {"RotationAngle", ParameterDialogProc},
    {"ScalingFactor", ParameterDialogProc},
    {"XYPosition", ParameterDialogProc},
    {"LocateComponent", ParameterDialogProc},
    {"SelectSignal", ParameterDialogProc},
    {"PlaceSignalName", ParameterDialogProc},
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
    case kQueryWindow: return OpenQueryItemsWindow(window);
    case kToolQuerySequence: return OpenQuerySequenceWindow(window);
    case kCaptureWindow: return OpenCaptureWindow(window);
    case kQuickZoomWindow: return OpenQuickZoomWindow(window);
    case kPickComponentsWindow: return OpenPickComponentsWindow(window);
    case kGisDataWindow: return OpenGisDataWindow(window);
    case kEmbroideryWindow: {   // the thread colours of embroidery documents
        if (!window || EditorKindOf(window) != kEditorEmbroidery) return 0;
        // Its sliders are the common controls' trackbars.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        HWND frame = reinterpret_cast<HWND>(window->Frame);
        HWND box = CreateDialogParamA(GetModuleHandleA(nullptr), "EmbroideryBox", frame, EmbroideryBoxProc,
                                      LPARAM(window));
        return box != nullptr;
    }
    default: return 0;   // the camera, autoguider and image editor windows open by their own commands
    }
}
