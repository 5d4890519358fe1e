// The record that the camera window, its capture and frame-processing
// threads, the camera probes and read-outs and the autoguider share: one
// CameraWindowState per camera window with up to four CameraSlots (cameras
// or further heads of one camera). The threads talk through its request
// words; the window owns the record. Device input and output is serialised
// by CameraIoLock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "astro/cameradrivers.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "core/windowtypes.h"
#include "render/backbuffer.h"

struct EditingWindow;

constexpr int kCameraSlotLimit = 4;

// Vendor ids of the slot records.
constexpr uint32_t kVendorSx = 0x1278;
constexpr uint32_t kVendorMx7c = 0x4242;
constexpr uint32_t kVendorArtemis = 0x0403;
constexpr uint32_t kVendorSbig = 0x0D97;
constexpr uint32_t kVendorQhy = 0x0547;
constexpr uint32_t kVendorSimulated = 0xFFFF;
// CameraSlot::ReadoutKind: how a camera's frames arrive. Kinds 2 and 3 mean
// one thing for the SX and MX7C cameras and another for the SBIG ones.
constexpr uint32_t kReadoutWhole = 1;               // whole frames, rows as they lie
constexpr uint32_t kReadoutFieldsEvenSecond = 2;    // two fields, the second holding the even rows
constexpr uint32_t kReadoutFieldsOddSecond = 3;     // two fields, the second holding the odd rows
constexpr uint32_t kReadoutDoubleWidth = 4;         // half the rows at twice the width (SX only)
constexpr uint32_t kSbigReadoutQuarterTurned = 2;   // the sensor lies a quarter turn round
constexpr uint32_t kSbigReadoutThreeCcd = 3;        // the three-sensor camera
constexpr uint32_t kReadoutSimulated = 0xFFFF;

// CameraSlot::FlagBits.
constexpr uint32_t kCameraMirrorX = 0x1;
constexpr uint32_t kCameraMirrorY = 0x2;
constexpr uint32_t kCameraDarkSubtract = 0x4;
constexpr uint32_t kCameraFlatField = 0x8;
constexpr uint32_t kCameraBin2x2 = 0x10;
constexpr uint32_t kCameraBinSecondMode = 0x20;
constexpr uint32_t kCameraBinning = kCameraBin2x2 | kCameraBinSecondMode;
constexpr uint32_t kCameraReticle = 0x40;

// Actions of CaptureRequest (low 16 bits; the slot index sits above).
constexpr int kCaptureIdle = 0;
constexpr int kCaptureFocusSubframes = 1;
constexpr int kCaptureFocusFrames = 2;
constexpr int kCaptureFocusSingle = 3;
constexpr int kCaptureImage = 4;
constexpr int kCaptureSequence = 5;
constexpr int kCapturePaused = 6;
constexpr int kProcessSequenceEnd = 15;

// The four device handles of a slot; a handle above 0 is open.
using CameraDevice = intptr_t;

struct CameraSlot {
    uint32_t VendorId;
    uint32_t ProductId;
    uint32_t ReadoutKind;     // per vendor; kReadoutSimulated for the simulated camera
    uint32_t CfaCode;         // bits 0-3 kind (0 none, 1 RGGB, 2 CMYG), 8-15 x phase, 16-23 y phase
    int32_t HeadIndex;        // 0 main head; 1, 2 further heads or chips
    int32_t Bits;             // 8 or 16
    int32_t Width, Height;    // sensor pixels
    float PixelWidth, PixelHeight;   // micrometres
    float ApertureDiameter;   // mm
    float FocalLength;        // mm
    float FocalReducer;       // factor, 0 = none
    uint32_t FlagBits;        // kCamera* bits
    float ImageExposure;      // seconds
    float FocusExposure;      // seconds
    float GuideExposure;      // seconds
    float CameraAngle;        // turns
    int32_t InterlaceDelay;   // ms
    int32_t GuideFieldCounter;
    int32_t ArtemisHandle;
    char CfaName[16];
    char Name[32];
    char Telescope[32];
    char TemperatureText[32];
    char CoolerPowerText[32];
    char GainText[32];
    char BiasText[32];
    CameraDevice ReportHandle;
    CameraDevice DeviceHandle;    // the device file
    CameraDevice ExtraHandles[2];
    PixelBuffer* RawFrame;        // (1,16), sensor size; the capture thread reads into it
    PixelBuffer* HandedFrame;     // the frame handed to the processing thread (swapped with RawFrame)
    PixelBuffer* WorkFrame;
    // Cached calibration frames (cameracalibration.h). Three threads use
    // them: each user holds its own reference, so a frame dropped from the
    // cache lives on until the last user lets go of it.
    std::shared_ptr<PixelBuffer> DarkFrame;
    std::shared_ptr<PixelBuffer> FlatField;
    uint8_t* ReadoutBuffer;       // each with its size in bytes beside it
    uint8_t* FieldBufferA;
    uint8_t* FieldBufferB;
    uint8_t* ScratchBuffer;
    size_t ReadoutBytes, FieldBytes, ScratchBytes;
    Cell* ImageDataFile;
    Cell* ImageItem;
    PixelBuffer* ImageBuffer;
};

// GuiderFlags.
constexpr uint32_t kGuiderInvertRa = 0x1;
constexpr uint32_t kGuiderInvertDec = 0x2;
constexpr uint32_t kGuiderDither = 0x80;

constexpr int kGuideChartLength = 1024;   // entries of each error chart history
constexpr int kFocusHistoryLength = 1024;

// What the autoguider's threads read of its dialog, kept current by the
// dialog (a check box or button text as a word), and the status controls
// they write into (SetCameraText; null ones are skipped).
struct GuiderControls {
    std::atomic<int32_t> Autoexpose;      // "Autoexpose" checked
    std::atomic<int32_t> Autoguide;       // "Autoguide" checked
    std::atomic<int32_t> Calibrating;     // the "Calibrate" button reads otherwise ("Abort")
    char Resolution[32];                  // "Resolution:" text, arc-seconds per pixel
    WindowHandle FrameStatus;             // the frame status of the tab shown; null on the Setup tab
    WindowHandle CalibrationStatus;       // GUIDER_CALIBRATION_STATUS
    WindowHandle CalibrateButton;         // GUIDER_CALIBRATE
    WindowHandle RaPosition[2], DecPosition[2];   // "X Pos:"/"Current", "Y Pos:"/"Current"
    WindowHandle RaAverage, DecAverage;   // "Average"
    WindowHandle RateField, AngleField, BacklashField;   // GUIDER_RATE, GUIDER_ANGLE, GUIDER_BACKLASH
    WindowHandle Dialog;                  // holds the direction icons GUIDER_NORTH to GUIDER_WEST
    WindowHandle FrameView;               // the guide image view of the tab shown; null on the Setup tab
    WindowHandle LowLevel[2], HighLevel[2];   // "Z min:"/"Bright" low, "Z max:"/"Bright" high
    WindowHandle RaChart, DecChart;       // the error charts while the Guide tab shows them
};

struct CameraWindowState {
    EditingWindow* Owner;
    WindowHandle ParentWindow;
    WindowHandle ViewWindow;
    WindowHandle Dialog;
    WindowHandle PressedGuideButton;
    ThreadHandle CaptureThreadHandle;
    ThreadHandle ProcessingThreadHandle;
    ThreadHandle GuideExposureThreadHandle;
    ThreadHandle GuidingThreadHandle;
    std::atomic<uint32_t> CaptureRequest;
    std::atomic<uint32_t> ActiveCapture;
    std::atomic<uint32_t> ActiveProcessing;
    std::atomic<int32_t> GuideRequest;
    std::atomic<int32_t> GuideExposureActive;
    std::atomic<int32_t> GuideFrameReady;
    std::atomic<int32_t> SequenceCount;
    int32_t FrameNumber;
    uint32_t SequenceStartTick;
    int32_t CameraCount;
    int32_t SelectedSlot;
    int32_t GuiderSlot;
    std::atomic<int32_t> ExposureTotal;
    std::atomic<int32_t> ExposureRemaining;   // ms left of a long exposure; -1 short; 0 otherwise
    CameraSlot Slots[kCameraSlotLimit];
    char AutosavePath[256];
    char AutosaveFile[64];
    char LibraryPath[256];
    char DarkPrefix[64];
    char FlatPrefix[64];
    PixelBuffer* GuideFrameA;
    PixelBuffer* GuideFrameB;
    int32_t FocusOriginX, FocusOriginY;
    int32_t GuideOriginX, GuideOriginY;
    WindowHandle ImageExposureCombo, FocusExposureCombo;
    WindowHandle ImageStatusText, FocusStatusText;
    WindowHandle SequenceCountCombo, SequenceProgressText, ExposureProgressText;
    CameraDriverEntryPoints DriverEntryPoints;
    PixelBuffer* SimulatedSource;
    int32_t SequenceNumberShown;   // the frame number shown in CAMERA_SEQUENCE_PROGRESS_TEXT (names "SimCam-nnn.fit")
    int32_t SaveAsDarkFrames;      // the Save As list shows "Raw Dark Frame"
    PixelBuffer* HandedGuideFrame; // the focus subframe handed on (swapped with GuideFrameA)
    // What the window's controls say, written by the window thread for the
    // capture thread: the Sequence Count list, the Sequence Interval list's
    // text, the "Star Field Image Processing" box, the cursor (world units).
    int32_t SequenceTotal;
    char SequenceIntervalText[32];
    int32_t StarFieldProcessing;
    double CursorX, CursorY;
    // The Sequence tab's Save As mode (kSave*), its "Star Align and
    // Accumulate" and "Automatic White Balance" boxes, and its log list.
    int32_t SaveAsMode;
    int32_t StarAlignAccumulate;
    int32_t AutoWhiteBalance;
    WindowHandle SequenceLog;
    // The star-match shift (world units) of the previous accumulated frame,
    // the starting guess of the next match; 0, 0 at every new base image.
    double AlignShiftX, AlignShiftY;
    std::atomic<int32_t> StopThreads;   // set by the window at closing; the threads return
    std::thread CaptureWorker;          // the capture thread while it runs
    std::thread ProcessingWorker;       // the frame-processing thread while it runs
    std::atomic<int32_t> WorkersRunning;   // capture and processing threads not yet ended
    // The Focus tab's controls the frame processing writes or draws into,
    // and what its "Profile View" and "Reticle" boxes ask of the focus view
    // (DrawFrameView's kind), kept current by the window.
    WindowHandle FocusView, FocusGraph, FocusZMaxText, FocusZMinText;
    WindowHandle FocusProcessStatus, ImageProcessStatus;
    std::atomic<int32_t> FocusViewKind;
    float FocusHistory[kFocusHistoryLength];    // focus measure per focus subframe, newest first
    float FocusHistory2[kFocusHistoryLength];   // shifted along with FocusHistory
    int32_t Histogram[kHistogramBins];  // of the shown camera image
    std::mutex CalibrationGuard[kCameraSlotLimit];   // per slot: DarkFrame, FlatField
    // The autoguider's parameters (its dialog reads and stores them).
    int32_t IntegrationCount;     // frames in the smoothing, 1-16
    float RaIntegralGain, RaDerivativeGain, DecIntegralGain, DecDerivativeGain;
    float NullZone;               // arc-seconds
    float GuideRate;              // fraction of the sidereal rate
    float DecBacklash;            // arc-seconds
    uint32_t GuiderFlags;         // kGuider* bits
    int32_t LastDecDirection;     // sign of the last guiding Dec pulse
    int32_t CalibrationStep;      // 0 before the first, 1-10
    int32_t CalibrationCounter;   // >= 0 frames integrated; < 0 minus frames since a move began
    float RaErrorHistory[kGuideChartLength];    // smoothed errors, arc-seconds, newest first
    float DecErrorHistory[kGuideChartLength];
    GuiderControls Guider;
    std::atomic<int32_t> GuiderStop;   // set when the autoguider closes: its threads and pulses end
    std::thread GuideExposureWorker;
    std::thread GuidingWorker;
    int32_t SimDecDirection;           // simulated camera: the way its Dec gear last moved
    int32_t SimDecSlack;               //   and the play (ms) still to take up that way
    std::mutex TargetMarkerGuard;      // the $$TGT marker: replaced, moved and read under it
};

// The process-wide lock of camera input and output.
extern SpinLock CameraIoLock;

// A new zeroed state, or null without memory; FreeCameraWindowState frees
// every buffer the slots own (frames, read-out buffers) and the guide frames
// and simulated source. Devices and libraries are closed by the window
// before.
CameraWindowState* NewCameraWindowState();
void FreeCameraWindowState(CameraWindowState* state);

// Copies text into a fixed field, cut to the field (always terminated).
void CopyCameraText(char* field, size_t size, const char* text);
template <size_t N> void CopyCameraText(char (&field)[N], const char* text) { CopyCameraText(field, N, text); }

// Writes a status word into a status control (WM_SETTEXT); nothing for a
// null window. Natively recorded for tests (posix/camerastatus_fake.h).
void SetCameraText(WindowHandle window, const char* text);
// Empties a log list box (LB_RESETCONTENT); adds a line at its end and
// scrolls it into view (LB_ADDSTRING, LB_SETTOPINDEX). Nothing for a null
// window. Natively the lines are kept for tests.
void ResetCameraList(WindowHandle list);
void AddCameraListLine(WindowHandle list, const char* text);
// Asks for a repaint of a control (without erasing), from any thread;
// nothing for a null window. Natively counted for tests.
void RedrawCameraControl(WindowHandle window);
