/*
 * Puts the image that FlattenImageOf renders for a window into a new pixel document of that
 * window. The active document's path supplies the name, which is made unique before a head is
 * created under it and filled from a template. The image is placed next, and once that has worked
 * the document gets its tab, becomes the active one and is added to the sibling windows' bars. The
 * result is 1 on success and 0 when there is no image, no head or no placed item.
 */
#include "shell/flatten.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "format/savefile.h"
#include "output/flatten.h"
#include "platform/programpath.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/resourcetext.h"

namespace {

// The document's path with "F_" before its file name and its extension (from
// the last "." after the last "\") replaced by ".bmp".
std::string FlattenedName(const std::string& path) {
    // The dot is looked for in the file name alone, so one in a folder name is left be:
    // "C:\a.b\plan" gives "C:\a.b\F_plan.bmp", and "plan.v2.dwg" gives "F_plan.v2.bmp".
    const size_t slash = path.find_last_of("\\/");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(start);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return path.substr(0, start) + "F_" + name + ".bmp";
}

}  // namespace

int FlattenDrawing(EditingWindow* window) {
    PixelBuffer* image = FlattenImageOf(window);
    if (!image) return 0;
    const std::string wanted = FlattenedName(DocumentPath(window->ActiveDataFile));
    char unique[1024];
    snprintf(unique, sizeof unique, "%s", wanted.c_str());
    MakeUniqueFileName(window, unique, sizeof unique);
    char setting[225] = "";
    std::string templatePath;
    // A setting that is empty or begins with a blank counts as not set. The template name is
    // appended directly, so the folder must carry its own trailing backslash.
    if (GetSetting("Template Path", setting, sizeof setting) > 0 && uint8_t(setting[0]) >= '!') {
        templatePath = setting;
    } else {
        char programFolder[1024] = "";
        GetProgramFolder(programFolder, sizeof programFolder);
        templatePath = std::string(programFolder) + "Template\\";
    }
    templatePath += "Empty.zuv";
    Cell* head = CreateDataFile(window, unique, (uint32_t(kEditorPixel) << 16) | kFileTypeBmp);
    if (!head) {
        FreePixelBuffer(image);
        PlayBeop();
        return 0;
    }
    LoadTemplate(head, templatePath.c_str());
    // A later save writes the image as a BMP.
    head->value = kFileTypeBmp;
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorPixel);
    // The ring's node repeats type and kind, and must agree with the head.
    if (head->link && head->link->tag == kTagDataFileNode) {
        head->link->value = kFileTypeBmp;
        head->link->subType = kEditorPixel;
    }
    const std::string name = wanted.substr(wanted.find_last_of("\\/") == std::string::npos
                                               ? 0
                                               : wanted.find_last_of("\\/") + 1);
    Cell* item = PlacePixelImage(window, head, image, name.c_str(), 6);
    if (!item) {
        PlayBeop();
        return 0;
    }
    PlacedImage(item)->state = kBufferStateChanged;   // not yet in any file
    // The tab goes in at the node's place in the ring, because tab i stands for the i-th document
    // node.
    AddFileTab(window, unique, TabIndexOfDataFile(window, head));
    ActivateDataFile(window, head);
    AddFileTabToSiblings(window, head);
    return 1;
}
