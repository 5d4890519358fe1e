// The new documents of the pixel commands (LRGB split and combine, the
// distortion corrections and the colour alignment).
#include "zodariv/pixeldocument.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "platform/programpath.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/resourcetext.h"

// Creates a document from a template, marks it as FITS and places a finished pixel image in it at
// the origin. The name is made unique first, because the document and, without an itemName, the
// image item are both named from it. The image must not be null, and the caller gives it up: it is
// freed here when no document can be created.
Cell* NewPixelDocument(EditingWindow* window, const std::string& path, const char* templateName, PixelBuffer* image,
                       const char* itemName) {
    char unique[1024];
    snprintf(unique, sizeof unique, "%s", path.c_str());
    MakeUniqueFileName(window, unique, sizeof unique);
    char setting[225] = "";
    std::string templatePath;
    // A setting that is empty or starts with a blank counts as unset.
    if (GetSetting("Template Path", setting, sizeof setting) > 0 && uint8_t(setting[0]) > ' ') {
        templatePath = setting;
    } else {
        char programFolder[1024] = "";
        GetProgramFolder(programFolder, sizeof programFolder);
        templatePath = std::string(programFolder) + "Template\\";
    }
    templatePath += templateName;
    Cell* head = CreateDataFile(window, unique, 0);
    if (!head) {
        FreePixelBuffer(image);
        return nullptr;
    }
    LoadTemplate(head, templatePath.c_str());
    head->value = kFileTypeFits;
    if (head->link && head->link->tag == kTagDataFileNode) head->link->value = kFileTypeFits;
    image->anchorCode = 0;
    image->x = image->y = 0;
    std::string uniqueName = unique;
    // Keeps what follows the last separator of either kind; a name without one stays whole.
    uniqueName.erase(0, uniqueName.find_last_of("\\/") == std::string::npos ? 0 : uniqueName.find_last_of("\\/") + 1);
    if (!PlacePixelImage(window, head, image, itemName ? itemName : uniqueName.c_str(), 6)) return nullptr;
    RebuildFileTabs(window);
    return head;
}
