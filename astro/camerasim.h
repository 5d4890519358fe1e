// Simulated cameras on a simulated USB bus: an SX camera that answers the
// request blocks (read-out kinds 1-4, 8- or 16-bit heads, an optional guide
// head, guide relays) and the MX7C with its HID report device and image
// device. Both read a simulated sky (known stars on a noisy background with
// hot pixels) or, for layout tests, a sensor whose every sample is unique.
// Every block written and every read is recorded with the device clock's
// tick. The native USB layer is this bus; a test build of the program can
// link it the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a simulated sensor shows.
constexpr int kSimSkyStars = 0;    // background, noise, the known stars, hot pixels
constexpr int kSimSkyUnique = 1;   // sample (x, y) = y * 256 + x (unique below 256 x 256)

struct SimStar {
    double x, y;     // sensor pixel of the centre
    double peak;     // counts above the background
    double sigma;    // pixels
};
extern const SimStar kSimStars[];
extern const int kSimStarCount;
constexpr int kSimBackground = 1000;

// The sample of sensor pixel (x, y); `head` moves the guide head's field.
uint16_t SimSkySample(int sky, int head, int x, int y);

// Models of the bus's devices.
constexpr int kSimModelSx = 0;
constexpr int kSimModelMx7cHid = 1;
constexpr int kSimModelMx7cData = 2;

struct SimSxHead {
    int width, height;        // sensor pixels of the frame the system builds
    int bits;                 // 8 or 16
    int pixelWidth256, pixelHeight256;   // 1/256 micrometre
};

struct SimUsbDevice {
    int model = kSimModelSx;
    int interfaceClass = 0;   // kUsbClass* of camerausb.h
    std::string path;
    int readoutKind = 1;
    int sky = kSimSkyStars;
    bool hasGuideHead = false;
    SimSxHead heads[2] = {};
    int endedField = 0;                  // MX7C: 1 or 2, the field ended last
    int partner = -1;                    // MX7C: index of the image device
    std::vector<uint8_t> pending;        // bytes the next reads deliver
    uint8_t relays = 0;                  // SX relay bits last set
};

struct SimUsbBlock {
    int device;                  // index on the bus
    std::vector<uint8_t> bytes;  // as written
    int64_t tick;                // device clock at the write
};

struct SimUsbReadRecord {
    int device;
    int asked;       // bytes asked for
    int delivered;   // bytes delivered
    int64_t tick;
};

struct SimUsbBus {
    std::vector<SimUsbDevice> devices;
    std::vector<SimUsbBlock> blocks;
    std::vector<SimUsbReadRecord> reads;
    int readCut = -1;        // > -1: a read delivers at most this many bytes and loses the rest
    bool readsFail = false;  // every read fails
    std::vector<int> openCount;   // per device
    // Runs after every read that delivered bytes: a test moves the clock by
    // the time the transfer takes.
    std::function<void(int device, int bytes)> onRead;
    // Runs when an SX camera's guide relays are set (simmount.h listens).
    std::function<void(int device, int bits)> onRelays;
};

SimUsbBus& TheSimUsbBus();
void ResetSimUsbBus();

// Adds an SX camera of the product id; the reply geometry is derived from
// the frame size (halved height for the interlaced kinds 2 and 3). Answers
// its index on the bus.
int AddSimSxCamera(uint16_t product, int readoutKind, int width, int height, int bits, int sky = kSimSkyStars);
// Gives the SX camera a guide head (read-out as kind 1).
void AddSimSxGuideHead(int device, int width, int height, int bits);
// Adds the MX7C (752 x 580): its HID device and image device. Answers the
// HID device's index.
int AddSimMx7cCamera(int sky = kSimSkyStars);

// Adds a bare USB device interface of the ids, as the cameras driven through
// their makers' libraries show on the bus (the libraries are faked apart).
int AddSimUsbInterface(uint16_t vendor, uint16_t product);

// What the bus does with a write or read on an open device (index).
int SimUsbWrite(int device, const uint8_t* bytes, int count);
int SimUsbRead(int device, uint8_t* bytes, int count);

// Request numbers of the SX blocks, as the bus reads them back.
struct SxBlockView {
    int request, value, index, length;
    int x, y, width, height, binX, binY;   // read requests
    int milliseconds;                       // timed read
};
SxBlockView ViewSxBlock(const SimUsbBlock& block);
