// The camera probes. Every size a device reports is checked against what a
// PixelBuffer can hold before anything is allocated, and names are cut to
// their field.
#include "astro/cameraprobe.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "astro/camerausb.h"
#include "astro/camerareadout.h"
#include "astro/camerasbig.h"
#include "astro/camerawire.h"
#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "filters/pixelimage.h"
#include "pixel/pixeltype.h"
#include "pixel/rotate.h"
#include "platform/programpath.h"

// Finds the attached cameras and fills one CameraSlot for each, with its size, readout kind, texts
// and buffers. ProbeCameras runs the probes in turn; those here build the slot at
// Slots[CameraCount] and raise the count only once its buffers exist, so a failed attempt leaves
// the place to the next camera. Driver libraries are loaded on demand into the shared
// DriverEntryPoints, and CloseCameraDevices later ends the connections before it unloads them.
// Beside the probes stand the FITS reader that feeds the simulated camera and the conversion
// between SBIG temperatures and sensor counts.
const SxProduct kSxProducts[] = {
    {0x0105, "SXV-M5", 2, 0},   {0x0305, "SXV-M5c", 2, 2},        {0x0107, "SXV-M7", 2, 0},
    {0x0307, "SXV-M7c", 2, 2},  {0x0200, "SXV-M7c", 2, 2},        {0x0308, "SXV-M8c", 3, 0x10101},
    {0x0115, "SXV-H5", 1, 0},   {0x0315, "SXV-H5c", 1, 2},        {0x0119, "SXV-H9", 1, 0},
    {0x0319, "SXV-H9c", 1, 1},  {0x0125, "SXV-M25", 4, 0},        {0x0325, "SXV-M25c", 4, 1},
};
const int kSxProductCount = int(sizeof kSxProducts / sizeof kSxProducts[0]);

namespace {

const SxProduct* FindSxProduct(uint32_t product) {
    for (const SxProduct& p : kSxProducts)
        if (p.product == product) return &p;
    return nullptr;
}

// Asks for at least one byte, because calloc of 0 may answer null; null therefore means that
// memory ran out. The block goes back through std::free, as in ClearSlot.
uint8_t* ZeroBlock(size_t bytes) { return static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)); }

// Refuses zero and negative sizes as well as large ones. Callers run it before they multiply width
// by height for a buffer size.
bool SizeFits(int width, int height) {
    return width >= 1 && height >= 1 && width <= kPixelSizeLimit && height <= kPixelSizeLimit;
}

void SetDefaultTexts(CameraSlot& slot, const char* power) {
    CopyCameraText(slot.TemperatureText, "N/A");
    CopyCameraText(slot.CoolerPowerText, power);
    CopyCameraText(slot.GainText, "N/A");
    CopyCameraText(slot.BiasText, "N/A");
}

void SetSlotDefaults(CameraSlot& slot) {
    slot.ImageExposure = 1.0f;
    slot.FocusExposure = 0.1f;
}

// Frees what a half-made slot took and zeroes it, keeping the device handle
// (which the caller closes when it is the slot's own).
void ClearSlot(CameraSlot& slot) {
    FreePixelBuffer(slot.RawFrame);
    std::free(slot.ReadoutBuffer);
    std::free(slot.FieldBufferA);
    std::free(slot.FieldBufferB);
    std::free(slot.ScratchBuffer);
    // This zeroes the handle fields as well, without closing anything, so callers close devices
    // from their own local variables.
    slot = CameraSlot{};
}

// Low byte first: the bytes 0x58, 0x05 give 1368. The result lies in 0 to 65535 and is never
// negative.
int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Reads the CCD parameters of a head; 1 when the whole reply's used part came.
int ReadSxParameters(CameraDevice device, int head, uint8_t* reply) {
    // Cleared first, so that after a failed or short read the missing fields are 0 and not stack
    // leftovers.
    std::memset(reply, 0, kSxCcdReplyBytes);
    if (!SendSxBlock(device, kSxReadCcdParameters, 0, head, nullptr, 0)) return 0;
    int n = ReadUsbDevice(device, reply, kSxCcdReplyBytes);
    // The highest byte used is reply[16], the capabilities, hence 17 bytes.
    return n >= 17;
}

// Adds the second head of a camera as a slot of its own. The caller makes sure that a slot is
// free; when the head does not answer or memory runs out, the count stays and the main camera is
// unaffected.
void AddSxGuideHead(CameraWindowState* state, const CameraSlot& main) {
    uint8_t reply[kSxCcdReplyBytes];
    if (!ReadSxParameters(main.DeviceHandle, 1, reply)) return;
    int width = Le16(reply + 2), height = Le16(reply + 6);
    if (!SizeFits(width, height)) return;
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    SetSlotDefaults(slot);
    slot.VendorId = main.VendorId;
    slot.ProductId = main.ProductId;
    // Both heads share one open device; HeadIndex tells them apart. CloseCameraDevices allows for
    // the shared handle.
    slot.DeviceHandle = main.DeviceHandle;
    slot.ReadoutKind = kReadoutWhole;
    slot.HeadIndex = 1;
    slot.Bits = reply[14] == 8 ? 8 : 16;
    slot.Width = width;
    slot.Height = height;
    // The reply gives pixel sizes in 1/256 steps: 1664 becomes 6.5.
    slot.PixelWidth = float(Le16(reply + 8) / 256.0);
    slot.PixelHeight = float(Le16(reply + 10) / 256.0);
    char name[40];
    std::snprintf(name, sizeof name, "%s-OAG", main.Name);
    CopyCameraText(slot.Name, name);
    SetDefaultTexts(slot, "N/A");
    // An 8-bit head unpacks from its scratch buffer; a 16-bit head needs one
    // for its binned frames and binned guide subframes.
    size_t scratch = slot.Bits == 8 ? size_t(height) * width + width : size_t(height) * width;
    // A 64 x 64 guide subframe must fit even on a tiny head: 60 x 50 at 16 bits would give 3000
    // bytes and is raised to 4096.
    if (scratch < 64 * 64) scratch = 64 * 64;
    slot.ScratchBuffer = ZeroBlock(scratch);
    slot.ScratchBytes = scratch;
    slot.RawFrame = NewPixelBuffer(width, height, 1, 16);
    if (!slot.RawFrame || !slot.ScratchBuffer) {
        // The device stays open here, since it belongs to the main camera's slot.
        ClearSlot(slot);
        return;
    }
    state->CameraCount++;
}

}  // namespace

// Answers how many devices were found, which includes unknown products and those that failed to
// open or had no memory; the cameras added are counted in CameraCount.
int ProbeSxUsbCameras(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    int looked = 0;
    for (int i = 0; i < 4 && state->CameraCount < kCameraSlotLimit; i++) {
        char path[kUsbPathSize];
        uint32_t ids = FindUsbDevice(kUsbClassDevice, kVendorSx, 0, i, path);
        if (!ids) break;
        looked++;
        // The low half of the ids is the product, the high half the vendor. A product not in the
        // table is skipped before it is opened.
        const SxProduct* product = FindSxProduct(ids & 0xFFFF);
        if (!product) continue;
        CameraDevice device = OpenUsbDevice(path);
        if (device <= 0) continue;
        CameraSlot& slot = state->Slots[state->CameraCount];
        slot = CameraSlot{};
        SetSlotDefaults(slot);
        slot.VendorId = kVendorSx;
        slot.ProductId = product->product;
        slot.ReadoutKind = product->readoutKind;
        slot.CfaCode = product->cfaCode;
        CopyCameraText(slot.Name, product->name);
        SetDefaultTexts(slot, "100%");
        slot.DeviceHandle = device;
        uint8_t reply[kSxCcdReplyBytes];
        SendSxBlock(device, kSxReset, 0, 0, nullptr, 0);
        // The answer is not tested: reply was zeroed, so a size that did not arrive reads as 0 and
        // becomes 256 below.
        ReadSxParameters(device, 0, reply);
        bool interlaced = slot.ReadoutKind == kReadoutFieldsEvenSecond || slot.ReadoutKind == kReadoutFieldsOddSecond;
        // An interlaced camera reports the rows of one field, so the frame has twice as many: 290
        // becomes 580.
        int width = Le16(reply + 2), height = Le16(reply + 6) * (interlaced ? 2 : 1);
        if (width == 0) width = 256;
        if (height == 0) height = 256;
        double pixelHeight = Le16(reply + 10) / 256.0;
        // Twice the rows on the same sensor means half the pixel height: a reply of 4250 is 16.60,
        // halved to 8.30.
        if (interlaced) pixelHeight /= 2;
        slot.PixelWidth = float(RoundToDecimals(Le16(reply + 8) / 256.0, 2));
        slot.PixelHeight = float(RoundToDecimals(pixelHeight, 2));
        slot.Bits = reply[14] == 8 ? 8 : 16;
        if (!SizeFits(width, height)) {   // more than a frame can hold: not this camera
            CloseUsbDevice(device);
            // Zeroed because the next device found is built in this same slot.
            slot = CameraSlot{};
            continue;
        }
        slot.Width = width;
        slot.Height = height;
        bool made = true;
        if (interlaced) {
            // Each buffer holds one field: 752 x 580 at 16 bits needs 290 * 752 * 2 = 436160
            // bytes.
            slot.FieldBytes = size_t(height / 2) * width * size_t(slot.Bits / 8);
            slot.FieldBufferA = ZeroBlock(slot.FieldBytes);
            slot.FieldBufferB = ZeroBlock(slot.FieldBytes);
            slot.InterlaceDelay = 1000;
            made = slot.FieldBufferA && slot.FieldBufferB;
        } else if (slot.ReadoutKind == kReadoutDoubleWidth) {
            slot.ReadoutBytes = size_t(height) * width * 2;
            slot.ReadoutBuffer = ZeroBlock(slot.ReadoutBytes);
            made = slot.ReadoutBuffer != nullptr;
        } else {
            slot.ScratchBytes = size_t(height) * width;
            slot.ScratchBuffer = ZeroBlock(slot.ScratchBytes);
            made = slot.ScratchBuffer != nullptr;
        }
        // Made before the one test below, so that ClearSlot frees whichever of the buffers did
        // arrive.
        slot.RawFrame = NewPixelBuffer(width, height, 1, 16);
        if (!made || !slot.RawFrame) {
            ClearSlot(slot);
            CloseUsbDevice(device);
            continue;
        }
        int capabilities = reply[16];
        state->CameraCount++;
        // Bit 3 of the capabilities leads to a query of the second head. The count has already
        // gone up, so that head takes the next slot and does not overwrite its main camera.
        if ((capabilities & 8) && state->CameraCount < kCameraSlotLimit)
            AddSxGuideHead(state, state->Slots[state->CameraCount - 1]);
    }
    return looked;
}

// This camera needs two devices, one for command reports and one for image data; both must be
// found and opened before the slot is touched. Its size and pixel dimensions are constants, not
// asked from the device.
int ProbeMx7cCamera(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    char hidPath[kUsbPathSize], dataPath[kUsbPathSize];
    if (!FindUsbDevice(kUsbClassHid, kVendorMx7c, 0x4220, 0, hidPath)) return 0;
    if (!FindUsbDevice(kUsbClassMx7cData, kVendorMx7c, 0x4220, 0, dataPath)) return 0;
    CameraDevice report = OpenUsbDevice(hidPath);
    // Opened only after the report device, so a failure leaves at most that one to close.
    CameraDevice data = report > 0 ? OpenUsbDevice(dataPath) : 0;
    if (report <= 0 || data <= 0) {
        if (report > 0) CloseUsbDevice(report);
        return 0;
    }
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    SetSlotDefaults(slot);
    slot.ReportHandle = report;
    slot.DeviceHandle = data;
    SendMx7cReport(report, kMx7cClear);
    slot.VendorId = kVendorMx7c;
    slot.ProductId = 0x4220;
    slot.ReadoutKind = kReadoutFieldsEvenSecond;
    slot.CfaCode = 2;
    slot.Bits = 16;
    slot.Width = kMx7cWidth;
    slot.Height = 2 * kMx7cFieldRows;
    slot.PixelWidth = 8.6f;
    slot.PixelHeight = 8.3f;
    CopyCameraText(slot.Name, "MX7C-1.1");
    SetDefaultTexts(slot, "100%");
    slot.FieldBytes = kMx7cFieldBytes;
    slot.FieldBufferA = ZeroBlock(slot.FieldBytes);
    slot.FieldBufferB = ZeroBlock(slot.FieldBytes);
    slot.InterlaceDelay = 2000;
    slot.RawFrame = NewPixelBuffer(slot.Width, slot.Height, 1, 16);
    if (!slot.FieldBufferA || !slot.FieldBufferB || !slot.RawFrame) {
        ClearSlot(slot);
        // Closed through the local handles, as ClearSlot has just zeroed those in the slot.
        CloseUsbDevice(report);
        CloseUsbDevice(data);
        return 0;
    }
    SendMx7cReport(report, kMx7cClear);
    state->CameraCount++;
    return 1;
}

int ProbeArtemisCamera(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    // Asked with product 0 and then compared with the full vendor and product pair, so the library
    // is loaded only when this very model is attached.
    if (FindUsbDevice(kUsbClassDevice, kVendorArtemis, 0, 0, nullptr) != (kVendorArtemis << 16 | 0xDF36)) return 0;
    CameraDriverEntryPoints& e = state->DriverEntryPoints;
    if (!e.ArtemisLibrary) {
        e.ArtemisLibrary = LoadCameraLibrary("ArtemisCCD.dll");
        if (!e.ArtemisLibrary) return 0;
        if (!BindCameraEntries(e.ArtemisLibrary, kArtemisEntryNames, kArtemisEntryCount, e.Artemis)) {
            FreeCameraLibrary(e.ArtemisLibrary);
            // Back to null, so that a later probe loads the library again and does not call
            // through an incomplete entry table.
            e.ArtemisLibrary = nullptr;
            return 0;
        }
    }
    intptr_t handle = reinterpret_cast<ArtemisConnectEntry>(e.Artemis[kArtemisConnect])(-1);
    if (!handle) return 0;
    // The record is the library's: its fields are read at their places,
    // with room to spare behind them.
    uint8_t record[256] = {};
    reinterpret_cast<ArtemisPropertiesEntry>(e.Artemis[kArtemisProperties])(handle, record);
    int32_t width, height;
    float pixelWidth, pixelHeight;
    // Copied bytewise, because a byte array gives no promise of alignment for int or float.
    std::memcpy(&width, record + 4, 4);
    std::memcpy(&height, record + 8, 4);
    std::memcpy(&pixelWidth, record + 12, 4);
    std::memcpy(&pixelHeight, record + 16, 4);
    // Only 0 is raised to 1; a negative size goes on to SizeFits, which refuses it, and the camera
    // is disconnected.
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    if (!SizeFits(width, height)) {
        reinterpret_cast<ArtemisHandleEntry>(e.Artemis[kArtemisDisconnect])(handle);
        return 0;
    }
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    SetSlotDefaults(slot);
    slot.VendorId = kVendorArtemis;
    slot.ProductId = 0xDF36;
    slot.ReadoutKind = kReadoutWhole;
    slot.CfaCode = 1;
    slot.Bits = 16;
    slot.Width = width;
    slot.Height = height;
    // A NaN or infinity from the library becomes 0, so it cannot spread into later arithmetic.
    slot.PixelWidth = std::isfinite(pixelWidth) ? pixelWidth : 0;
    slot.PixelHeight = std::isfinite(pixelHeight) ? pixelHeight : 0;
    slot.ArtemisHandle = int32_t(handle);
    CopyCameraText(slot.Name, "ATK-16IC");
    SetDefaultTexts(slot, "100%");
    slot.RawFrame = NewPixelBuffer(width, height, 1, 16);
    if (!slot.RawFrame) {
        slot = CameraSlot{};
        return 0;
    }
    state->CameraCount++;
    return 1;
}

namespace {
// A camera setting read as an integer; `fallback` when below 1.
int CameraSettingInt(const char* name, const char* phrase, int fallback) {
    char key[96], value[64];
    OutCursor out = OutCursorOf(key, sizeof key);
    AppendNameChars(out, name);
    AppendText(out, phrase);
    // A missing setting takes the fallback too, and a stored 0 counts as not set.
    if (GetSetting(key, value, sizeof value) < 0) return fallback;
    int v = ParseInt(value);
    return v < 1 ? fallback : v;
}
}  // namespace

int ProbeQhy8Camera(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    static const uint16_t kIds[3][2] = {{0x0547, 0x1002}, {0x1781, 0x0C7F}, {0x1618, 0x6001}};
    uint32_t vendor = 0;
    // The first id pair found decides the vendor, which in turn selects the library and the device
    // names to try.
    for (const auto& id : kIds)
        if (FindUsbDevice(kUsbClassDevice, id[0], id[1], 0, nullptr)) {
            vendor = id[0];
            break;
        }
    if (!vendor) return 0;
    CameraDriverEntryPoints& e = state->DriverEntryPoints;
    if (!e.QhyLibrary) {
        e.QhyLibrary = LoadCameraLibrary(vendor == 0x1618 ? "Q8ccddll.dll" : "QHY8ccddll.dll");
        if (!e.QhyLibrary) return 0;
        if (!BindCameraEntries(e.QhyLibrary, kQhyEntryNames, kQhyEntryCount, e.Qhy)) {
            FreeCameraLibrary(e.QhyLibrary);
            e.QhyLibrary = nullptr;
            return 0;
        }
    }
    static const char* const kEzUsb[] = {"EZUSB-0"};
    static const char* const kQhy8[] = {"QHY_8-0"};
    static const char* const kQhy8L[] = {"EZUSB-0", "QHY_8-1", "QHY_8-10", "QHY_8  V10", "QHY_8",
                                         "QHY-8",   "QHY8",    "QHY8-0",   "QHY8-1",     "QHY8-10"};
    const char* const* names = vendor == 0x0547 ? kEzUsb : vendor == 0x1781 ? kQhy8 : kQhy8L;
    // Must match the length of the chosen list: ten names in kQhy8L, one in each of the others.
    int count = vendor == 0x1618 ? 10 : 1;
    auto open = reinterpret_cast<QhyOpenEntry>(e.Qhy[0]);
    bool opened = false;
    // The driver answers 0 for success, and the loop stops at the first name that opens.
    for (int i = 0; i < count && !opened; i++) opened = open(names[i]) == 0;
    if (!opened) return 0;
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    SetSlotDefaults(slot);
    // The slot gets the same vendor and product whichever of the three ids was found, so later
    // code sees one kind of camera.
    slot.VendorId = kVendorQhy;
    slot.ProductId = 0x1002;
    slot.ReadoutKind = kReadoutWhole;
    slot.CfaCode = 1;
    slot.Bits = 16;
    slot.Width = 3040;
    slot.Height = 2020;
    slot.PixelWidth = slot.PixelHeight = 7.8f;
    CopyCameraText(slot.Name, "QHY8");
    int a = 0, b = 0;
    reinterpret_cast<QhyPairEntry>(e.Qhy[6])(&a, &b);
    // Larger than one frame, which takes 3040 * 2020 * 2 = 12281600 bytes.
    slot.ReadoutBytes = 16777216;
    slot.ReadoutBuffer = ZeroBlock(slot.ReadoutBytes);
    slot.RawFrame = NewPixelBuffer(slot.Width, slot.Height, 1, 16);
    if (!slot.ReadoutBuffer || !slot.RawFrame) {
        ClearSlot(slot);
        return 0;
    }
    // Has to come before the gain and bias lines, since it writes "N/A" into both texts.
    SetDefaultTexts(slot, "100%");
    std::snprintf(slot.GainText, sizeof slot.GainText, "%d", CameraSettingInt(slot.Name, " Amplifier Gain", 63));
    std::snprintf(slot.BiasText, sizeof slot.BiasText, "%d", CameraSettingInt(slot.Name, " Amplifier Bias", 116));
    state->CameraCount++;
    return 1;
}

// The order of the probes sets the slot numbers. Their answers are ignored because the result is
// in CameraCount, which is not reset here: a second call would add to the slots already filled.
// The simulated camera steps in only when no real one was found.
int ProbeCameras(CameraWindowState* state) {
    if (!state) return 0;
    ProbeSxUsbCameras(state);
    ProbeMx7cCamera(state);
    ProbeArtemisCamera(state);
    ProbeSbigCamera(state);
    ProbeQhy8Camera(state);
    if (state->CameraCount == 0) ProbeSimulatedCamera(state);
    return state->CameraCount;
}

// The caller owns the image returned. Through `opened` it can tell a file that could not be opened
// (0) from one that opened but gave no image (1 with null).
PixelBuffer* ReadCameraFitsFile(EditingWindow* window, const char* path, int* opened) {
    if (opened) *opened = 0;
    BufferedFile* file = NewBufferedFile();
    if (!file) return nullptr;
    PixelBuffer* image = nullptr;
    if (OpenReadFile(file, path)) {
        if (opened) *opened = 1;
        ReadFileBlock(file);
        Cell* item = AllocTaggedCell(7);
        if (item && ReadFits(window, item, file, path, 0xFFFF)) {
            image = GetCurrentImage(item);
            // The image outlives the item: unhook it from the slot before the
            // chain is freed.
            for (Cell* sub = item->link; sub; sub = sub->link) {
                // Both words of a cell may hold the pointer, so both are tested; one left behind
                // could have the image freed with the chain.
                if (sub->a.ptr == image) sub->a.ptr = nullptr;
                if (sub->b.ptr == image) sub->b.ptr = nullptr;
            }
        }
        CloseFile(file);
        if (item) {
            FreeChain(item);
            FreeCell(item);
        }
    }
    FreeBufferedFile(file);
    return image;
}

int ProbeSimulatedCamera(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    char path[512];
    // The 20 bytes held back leave room for the file name, which takes 15 with its end mark.
    int length = GetProgramFolder(path, sizeof path - 20);
    std::strcpy(path + length, "SimCam-000.fit");
    PixelBuffer* image = ReadCameraFitsFile(nullptr, path, nullptr);
    if (!image) return 0;
    // The read-outs copy (1,16) rows: another type is converted once here.
    if (image->channels != 1 || image->bits != 16) {
        PixelBuffer* grey = ConvertPixelType(image, 1, 16, 1);
        if (!grey) {
            FreePixelBuffer(image);
            return 0;
        }
        image = grey;
    }
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    SetSlotDefaults(slot);
    slot.VendorId = kVendorSimulated;
    slot.ReadoutKind = kReadoutSimulated;
    slot.CfaCode = 1;
    slot.Bits = 16;
    slot.Width = image->columns;
    slot.Height = image->rows;
    slot.PixelWidth = slot.PixelHeight = 6.45f;
    CopyCameraText(slot.Name, "SimCam");
    SetDefaultTexts(slot, "N/A");
    slot.RawFrame = NewPixelBuffer(slot.Width, slot.Height, 1, 16);
    if (!slot.RawFrame) {
        FreePixelBuffer(image);
        slot = CameraSlot{};
        return 0;
    }
    // The old source goes only now, when nothing can fail any more. The source and RawFrame are
    // separate buffers of the same size.
    FreePixelBuffer(state->SimulatedSource);
    state->SimulatedSource = image;
    state->CameraCount++;
    return 1;
}

// Turns a temperature into the sensor count to regulate to. Input is held to -25 to 25, and at 25
// or above regulation is switched off.
SbigSetPoint SbigSetPointOf(double t) {
    int regulation = 1;
    if (t < -25) t = -25;
    if (t >= 25) {
        t = 25;
        regulation = 0;
    }
    // The resistance grows by a factor of 2.57 for each 25 degrees of cooling: 3 at 25, 7.71 at 0,
    // 19.81 at -25. The divider with 10 then gives counts of 945, 1783 and 2722, cut to whole
    // numbers.
    double r = 3.0 * std::exp(std::log(2.57) * (25 - t) / 25);
    return SbigSetPoint{regulation, int(4096 / (10 / r + 1))};
}

bool SbigTemperatureOf(int counts, double* celsius) {
    // A count of 0 would divide by zero, and 4096 would make the divisor below 0; on false,
    // *celsius is left as it was.
    if (counts < 1 || counts > 4095) return false;
    // The inverse of SbigSetPointOf: 2048 counts give r = 10 and about -6.9 degrees.
    double r = 10.0 / (4096.0 / counts - 1);
    *celsius = 25 - 25 * std::log(r / 3.0) / std::log(2.57);
    return true;
}

// Answers 0 on every path, so the caller cannot learn from it whether the command was sent.
int SetSbigCooling(CameraWindowState* state, int slot, double celsius) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit || state->Slots[slot].VendorId != kVendorSbig) return 0;
    SbigCommandEntry command = state->DriverEntryPoints.SbigDriverCommand;
    if (!command) return 0;
    SbigSetPoint p = SbigSetPointOf(celsius);
    // The driver takes an array of 16-bit words, the regulation switch first and then the count.
    uint16_t parameters[2] = {uint16_t(p.regulation), uint16_t(p.counts)};
    command(5, parameters, nullptr);
    return 0;
}

// Ends device connections and unloads the libraries; the frames and buffers of the slots stay
// allocated. It goes through all slots, whatever CameraCount says.
void CloseCameraDevices(CameraWindowState* state) {
    if (!state) return;
    std::vector<CameraDevice> closed;
    // A guide head holds the same handle as its main camera, so closed handles are remembered and
    // each is closed once. The field is zeroed in either case, which leaves a second call with
    // nothing to close.
    auto closeOnce = [&closed](CameraDevice& handle) {
        if (handle > 0 && std::find(closed.begin(), closed.end(), handle) == closed.end()) {
            CloseUsbDevice(handle);
            closed.push_back(handle);
        }
        handle = 0;
    };
    CameraDriverEntryPoints& e = state->DriverEntryPoints;
    for (CameraSlot& slot : state->Slots) {
        closeOnce(slot.ReportHandle);
        closeOnce(slot.DeviceHandle);
        closeOnce(slot.ExtraHandles[0]);
        closeOnce(slot.ExtraHandles[1]);
        if (slot.VendorId == kVendorArtemis && slot.ArtemisHandle && e.Artemis[kArtemisDisconnect]) {
            // The disconnect entry lies inside the library, so this must run before the library is
            // freed below.
            reinterpret_cast<ArtemisHandleEntry>(e.Artemis[kArtemisDisconnect])(slot.ArtemisHandle);
            slot.ArtemisHandle = 0;
        }
    }
    if (e.SbigDriverCommand) {
        // Both commands need the driver still loaded; the pointer is cleared before its library
        // goes.
        e.SbigDriverCommand(28, nullptr, nullptr);
        e.SbigDriverCommand(18, nullptr, nullptr);
        e.SbigDriverCommand = nullptr;
    }
    FreeCameraLibrary(e.SbigLibrary);
    FreeCameraLibrary(e.ArtemisLibrary);
    FreeCameraLibrary(e.QhyLibrary);
    // Drops the entry addresses too, which would otherwise point into unloaded code, and lets a
    // later probe load the libraries afresh.
    e = CameraDriverEntryPoints{};
}
