// The simulated USB cameras: request blocks in, frames out in each read-out
// kind's own delivery order, so that the system's conversions are checked
// against an independent model of the cameras.
#include "astro/camerasim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/camerausb.h"
#include "platform/deviceclock.h"

// Positions hold for head 0. SimSkySample moves them by 7 columns and 5 rows per head number, so
// head 1 sees the first star at (47, 35).
const SimStar kSimStars[] = {
    {40.0, 30.0, 20000, 1.5}, {120.5, 90.25, 8000, 2.0}, {300.0, 200.0, 30000, 1.2},
    {600.0, 400.0, 12000, 1.8}, {25.0, 100.0, 5000, 1.0},
};
const int kSimStarCount = int(sizeof kSimStars / sizeof kSimStars[0]);

namespace {

// Scrambles the bits so that neighbouring positions get unrelated values. It has no state, so a
// pixel gives the same value in each read, which lets a test compare frames sample by sample.
uint32_t Mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352d;
    v ^= v >> 15;
    v *= 0x846ca68b;
    v ^= v >> 16;
    return v;
}

void PutLe16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// The mean of a bx x by block of the head's sensor from (x, y).
int BlockMean(const SimUsbDevice& d, int head, int x, int y, int bx, int by) {
    // The division truncates: a 2 x 2 block of 10, 11, 11, 11 sums to 43 and gives 10. Both block
    // sides must be at least 1.
    long sum = 0;
    for (int j = 0; j < by; j++)
        for (int i = 0; i < bx; i++) sum += SimSkySample(d.sky, head, x + i, y + j);
    return int(sum / (bx * by));
}

// An 8-bit head sends only the high byte: 0x1234 goes out as 0x12, which WidenBytes turns into
// 0x1200.
void PutSample(std::vector<uint8_t>& out, int bits, int v) {
    if (bits == 8) out.push_back(uint8_t(v >> 8));
    else PutLe16(out, v);
}

// The frame an SX read request delivers, in the order the camera sends it.
void DeliverSxFrame(SimUsbDevice& d, int head, int field, int x, int y, int w, int h, int bx, int by) {
    // A new request drops whatever the host left unread from the one before.
    d.pending.clear();
    // A zero bin counts as 1, because the bins divide the window size below.
    bx = std::max(bx, 1);
    by = std::max(by, 1);
    const SimSxHead& geometry = d.heads[head];
    // The guide head is delivered in plain row order whatever the main sensor's kind is.
    int kind = head ? 1 : d.readoutKind;
    if (kind == 2 || kind == 3) {
        // Window in field rows; a field's row n is sensor row 2n + its phase.
        int firstPhase = kind == 2 ? 1 : 0;
        for (int n = 0; n < h / by; n++)
            for (int c = 0; c < w / bx; c++) {
                // For y = 10 and n = 0 this is row 20. Field 1 reads row 21 with kind 2 and row 20
                // with kind 3, another single field reads the other row, and field 3 averages the
                // two.
                int row = 2 * (y + n * by);
                int v;
                if (field == 3) v = BlockMean(d, head, x + c * bx, row, bx, 2);
                else v = BlockMean(d, head, x + c * bx, row + (field == 1 ? firstPhase : 1 - firstPhase), bx, 1);
                PutSample(d.pending, geometry.bits, v);
            }
        return;
    }
    if (kind == 4) {
        // Addressed as twice the width and half the height.
        int px = x / 2, py = 2 * y;
        // Four addressed columns are two sensor columns and one addressed line is two sensor rows,
        // so each sample is the mean of a 2 x 2 block. A 64 x 64 window arrives as w = 128, h = 32
        // and yields 32 lines of 32 samples.
        if (bx >= 4) {
            for (int n = 0; n < h; n++)
                for (int c = 0; c < w / 4; c++) PutLe16(d.pending, BlockMean(d, head, px + 2 * c, py + 2 * n, 2, 2));
            return;
        }
        for (int n = 0; n < h; n++)
            for (int c = 0; c < w / 2; c += 2) {
                // The four samples go down, right and up again. This order has to agree with the
                // one UnfoldDoubleWidth undoes.
                int r0 = py + 2 * n, c0 = px + c;
                PutLe16(d.pending, SimSkySample(d.sky, head, c0, r0));
                PutLe16(d.pending, SimSkySample(d.sky, head, c0, r0 + 1));
                PutLe16(d.pending, SimSkySample(d.sky, head, c0 + 1, r0 + 1));
                PutLe16(d.pending, SimSkySample(d.sky, head, c0 + 1, r0));
            }
        return;
    }
    for (int n = 0; n < h / by; n++)
        for (int c = 0; c < w / bx; c++)
            PutSample(d.pending, geometry.bits, BlockMean(d, head, x + c * bx, y + n * by, bx, by));
}

// The request is in byte 1, its value in bytes 2-3, its index in bytes 4-5 and its data from byte
// 8. A reply is left in `pending` for SimUsbRead to hand out.
void AnswerSx(SimUsbDevice& d, const uint8_t* b, int count) {
    if (count < 8) return;
    int request = b[1], value = Le16(b + 2), index = Le16(b + 4);
    const uint8_t* data = b + 8;
    // Index 1 on a camera without a guide head falls back to the main sensor.
    int head = index == 1 && d.hasGuideHead ? 1 : 0;
    switch (request) {
    case 1:   // clear
    case 6:   // reset
        break;
    case 2:   // timed read
    case 3:   // read
        // Eight header bytes and ten of window data are needed. The exposure time of a timed read
        // is not looked at here; its frame is ready at once.
        if (count >= 18)
            DeliverSxFrame(d, head, value, Le16(data), Le16(data + 2), Le16(data + 4), Le16(data + 6), data[8],
                           data[9]);
        break;
    case 8: {   // CCD parameters
        const SimSxHead& g = d.heads[head];
        int kind = head ? 1 : d.readoutKind;
        // Interlaced kinds report the rows of one field, so a sensor of 580 rows answers 290.
        int rows = kind == 2 || kind == 3 ? g.height / 2 : g.height;
        d.pending.assign(17, 0);
        d.pending[2] = uint8_t(g.width);
        d.pending[3] = uint8_t(g.width >> 8);
        d.pending[6] = uint8_t(rows);
        d.pending[7] = uint8_t(rows >> 8);
        // Pixel sizes are in 1/256 steps: 6.5 is 1,664, sent as the bytes 0x80 and 0x06.
        d.pending[8] = uint8_t(g.pixelWidth256);
        d.pending[9] = uint8_t(g.pixelWidth256 >> 8);
        d.pending[10] = uint8_t(g.pixelHeight256);
        d.pending[11] = uint8_t(g.pixelHeight256 >> 8);
        d.pending[14] = uint8_t(g.bits);
        d.pending[16] = d.hasGuideHead && head == 0 ? 8 : 0;
        break;
    }
    case 9:   // relays
        d.relays = uint8_t(value);
        // The device's index comes from its address, which works because `d` refers to an element
        // of the bus's own vector. The callback gets the full value, while `relays` keeps the low
        // byte.
        if (TheSimUsbBus().onRelays) TheSimUsbBus().onRelays(int(&d - TheSimUsbBus().devices.data()), value);
        break;
    default:
        break;
    }
}

// Commands arrive on the HID interface, but the samples are queued on its partner, so the host has
// to read from the other device. Nine bytes are required because b[8] selects the transfer.
void AnswerMx7c(SimUsbBus& bus, SimUsbDevice& hid, const uint8_t* b, int count) {
    if (count < 9 || hid.partner < 0) return;
    SimUsbDevice& data = bus.devices[size_t(hid.partner)];
    if (b[1] == 2 && b[2] == 5) hid.endedField = 1;
    if (b[1] == 2 && b[2] == 4) hid.endedField = 2;
    if (b[1] != 4) return;
    // The rows follow the field ended last: odd rows after field 2, even rows otherwise. The end
    // command therefore has to come before the read.
    int phase = hid.endedField == 2 ? 1 : 0;
    data.pending.clear();
    if (b[8] == 2) {   // whole field: 298 lines of 832 samples
        for (int line = 0; line < 298; line++)
            for (int s = 0; s < 832; s++) {
                // Samples outside the 290 x 752 picture are sent as 0, so a wrong offset in the
                // unpacking shows up as a dark edge.
                int row = line - 6, column = s - 26;
                bool inside = row >= 0 && row < 290 && column >= 0 && column < 752;
                PutLe16(data.pending, inside ? SimSkySample(hid.sky, 0, column, 2 * row + phase) : 0);
            }
    } else {   // window: 128 lines of 128 samples
        // The row counts field rows from 2 and the column moves in steps of 3 pixels from 8: r = 5
        // and c = 10 start at sensor row 6, column 6 for the even field. The two fields of 32 rows
        // make up 64.
        int r = b[4], c = b[6];
        for (int line = 0; line < 128; line++)
            for (int s = 0; s < 128; s++) {
                int k = line - 4, j = s - 4;
                bool inside = k >= 0 && k < 32 && j >= 0 && j < 64;
                PutLe16(data.pending, inside ? SimSkySample(hid.sky, 0, (c - 8) * 3 + j, 2 * (r - 2 + k) + phase) : 0);
            }
    }
}

}  // namespace

uint16_t SimSkySample(int sky, int head, int x, int y) {
    // Each position has its own value while x and y stay below 256: (3, 2) gives 515. Larger
    // coordinates wrap around at 16 bits and repeat.
    if (sky == kSimSkyUnique) return uint16_t(y * 256 + x + head * 40000);
    uint32_t h = Mix(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(head) * 83492791u);
    // About one position in 4,099 is hot, and it is the same one in each frame.
    if (h % 4099 == 0) return 65535;   // a hot pixel
    double v = kSimBackground + double(h % 64);
    for (int i = 0; i < kSimStarCount; i++) {
        double dx = x - kSimStars[i].x - head * 7, dy = y - kSimStars[i].y - head * 5;
        double r2 = dx * dx + dy * dy, s2 = kSimStars[i].sigma * kSimStars[i].sigma;
        // Beyond eight sigma the star adds less than a billionth of a count, so the exponential is
        // skipped.
        if (r2 < 64 * s2) v += kSimStars[i].peak * std::exp(-r2 / (2 * s2));
    }
    // Capped before the cast, since converting a larger double to 16 bits is undefined.
    return uint16_t(std::min(v, 65535.0));
}

SimUsbBus& TheSimUsbBus() {
    static SimUsbBus bus;
    return bus;
}

// Devices, logs, callbacks and failure settings all go back to their defaults, so device numbers
// handed out earlier no longer hold.
void ResetSimUsbBus() { TheSimUsbBus() = SimUsbBus(); }

int AddSimSxCamera(uint16_t product, int readoutKind, int width, int height, int bits, int sky) {
    SimUsbBus& bus = TheSimUsbBus();
    SimUsbDevice d;
    d.model = kSimModelSx;
    d.interfaceClass = kUsbClassDevice;
    char path[kUsbPathSize];
    // The device number in the path keeps two cameras of the same product apart.
    std::snprintf(path, sizeof path, "\\\\?\\usb#vid_1278&pid_%04x#sim%d#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
                  product, int(bus.devices.size()));
    d.path = path;
    d.readoutKind = readoutKind;
    d.sky = sky;
    d.heads[0] = SimSxHead{width, height, bits, 6 * 256 + 128, 6 * 256 + 64};
    bus.devices.push_back(d);
    // `openCount` runs parallel to `devices`, so each added device needs its entry here.
    bus.openCount.push_back(0);
    return int(bus.devices.size()) - 1;
}

// `device` is the number AddSimSxCamera answered; it is not checked.
void AddSimSxGuideHead(int device, int width, int height, int bits) {
    SimUsbDevice& d = TheSimUsbBus().devices[size_t(device)];
    d.hasGuideHead = true;
    d.heads[1] = SimSxHead{width, height, bits, 9 * 256, 9 * 256};
}

int AddSimMx7cCamera(int sky) {
    SimUsbBus& bus = TheSimUsbBus();
    SimUsbDevice hid;
    hid.model = kSimModelMx7cHid;
    hid.interfaceClass = kUsbClassHid;
    hid.path = "\\\\?\\hid#vid_4242&pid_4220#sim#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    hid.sky = sky;
    // The partner's index is worked out before either device is added, so the data interface must
    // be pushed directly after the HID one. The number answered is the HID interface's.
    hid.partner = int(bus.devices.size()) + 1;
    SimUsbDevice data;
    data.model = kSimModelMx7cData;
    data.interfaceClass = kUsbClassMx7cData;
    data.path = "\\\\?\\usb#vid_4242&pid_4220#sim#{606377c1-2270-11d4-bfd8-00207812f5d5}";
    data.sky = sky;
    bus.devices.push_back(hid);
    bus.devices.push_back(data);
    bus.openCount.push_back(0);
    bus.openCount.push_back(0);
    return int(bus.devices.size()) - 2;
}

int AddSimUsbInterface(uint16_t vendor, uint16_t product) {
    SimUsbBus& bus = TheSimUsbBus();
    SimUsbDevice d;
    d.model = -1;   // nothing answers on it
    d.interfaceClass = kUsbClassDevice;
    char path[kUsbPathSize];
    std::snprintf(path, sizeof path, "\\\\?\\usb#vid_%04x&pid_%04x#lib%d#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
                  vendor, product, int(bus.devices.size()));
    d.path = path;
    bus.devices.push_back(d);
    bus.openCount.push_back(0);
    return int(bus.devices.size()) - 1;
}

// The block is logged before it is answered, so even one the model ignores can be inspected. The
// reply is complete when this returns, and the full count is answered whether or not the block
// meant anything.
int SimUsbWrite(int device, const uint8_t* bytes, int count) {
    SimUsbBus& bus = TheSimUsbBus();
    if (device < 0 || size_t(device) >= bus.devices.size() || count < 0) return -1;
    bus.blocks.push_back(SimUsbBlock{device, std::vector<uint8_t>(bytes, bytes + count), DeviceTicks()});
    SimUsbDevice& d = bus.devices[size_t(device)];
    if (d.model == kSimModelSx) AnswerSx(d, bytes, count);
    else if (d.model == kSimModelMx7cHid) AnswerMx7c(bus, d, bytes, count);
    return count;
}

int SimUsbRead(int device, uint8_t* bytes, int count) {
    SimUsbBus& bus = TheSimUsbBus();
    if (device < 0 || size_t(device) >= bus.devices.size() || count < 0) return -1;
    SimUsbDevice& d = bus.devices[size_t(device)];
    // A forced failure is logged with -1 and leaves the queued data untouched for a later read.
    if (bus.readsFail) {
        bus.reads.push_back(SimUsbReadRecord{device, count, -1, DeviceTicks()});
        return -1;
    }
    int n = std::min<int>(count, int(d.pending.size()));
    // A negative `readCut` switches cutting off. With 1,000 bytes queued, 600 asked for and a cut
    // of 100, the host gets 100 and the other 900 are dropped.
    bool cut = bus.readCut >= 0 && n > bus.readCut;
    if (cut) n = bus.readCut;
    std::copy(d.pending.begin(), d.pending.begin() + n, bytes);
    // What was handed out leaves the queue, so a frame can be fetched in several reads. An empty
    // queue answers 0.
    d.pending.erase(d.pending.begin(), d.pending.begin() + n);
    if (cut) d.pending.clear();   // the rest of the transfer is lost
    bus.reads.push_back(SimUsbReadRecord{device, count, n, DeviceTicks()});
    if (n > 0 && bus.onRead) bus.onRead(device, n);
    return n;
}

SxBlockView ViewSxBlock(const SimUsbBlock& block) {
    SxBlockView v{};
    const std::vector<uint8_t>& b = block.bytes;
    // Parts the block is too short to hold stay zero: below 8 bytes nothing is filled, below 18 no
    // window, and below 22 no exposure time.
    if (b.size() < 8) return v;
    v.request = b[1];
    v.value = Le16(&b[2]);
    v.index = Le16(&b[4]);
    v.length = Le16(&b[6]);
    if (b.size() >= 18) {
        v.x = Le16(&b[8]);
        v.y = Le16(&b[10]);
        v.width = Le16(&b[12]);
        v.height = Le16(&b[14]);
        v.binX = b[16];
        v.binY = b[17];
    }
    if (b.size() >= 22) v.milliseconds = int(b[18] | b[19] << 8 | b[20] << 16 | uint32_t(b[21]) << 24);
    return v;
}
