// Building and sending the SX request blocks and MX7C reports.
#include "astro/camerawire.h"

#include <cstring>

#include "astro/camerausb.h"

// Two wire formats share the USB write path here. SX requests are assembled into an 8-byte header
// plus optional data, while MX7C commands go out as 9-byte reports, either one of these constants
// or a window report filled in per call. Both kinds of send answer 1 only when the full length was
// written. Image data comes back through a reader that loops until the requested count has
// arrived.
const uint8_t kMx7cClear[9] = {0x00, 0x02, 0x02, 0, 0, 0, 0, 0, 0};
const uint8_t kMx7cStart[9] = {0x00, 0x02, 0x01, 0, 0, 0, 0, 0, 0};
const uint8_t kMx7cStartField[9] = {0x40, 0x02, 0x00, 0, 0, 0, 0, 0, 0};
const uint8_t kMx7cEndFirst[9] = {0x00, 0x02, 0x05, 0, 0, 0, 0, 0, 0};
const uint8_t kMx7cEndSecond[9] = {0x00, 0x02, 0x04, 0, 0, 0, 0, 0, 0};
const uint8_t kMx7cFieldTransfer[9] = {0x00, 0x04, 0x00, 0, 0, 0, 0, 0, 0x02};

namespace {
// Stores the low byte first and keeps only the low 16 bits, so 300 becomes 2C 01.
void PutLe16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
}

int SendSxBlock(CameraDevice device, int request, int value, int index, const uint8_t* data, int count) {
    uint8_t block[8 + 32];
    // Checked before anything is copied, because the block has room for just 32 data bytes.
    if (count < 0 || count > 32) return 0;
    block[0] = 0x40;
    block[1] = uint8_t(request);
    PutLe16(block + 2, value);
    PutLe16(block + 4, index);
    PutLe16(block + 6, count);
    if (count) std::memcpy(block + 8, data, size_t(count));
    return WriteUsbDevice(device, block, 8 + count) == 8 + count;
}

int SxClear(CameraDevice device, int value, int head) { return SendSxBlock(device, kSxClear, value, head, nullptr, 0); }

int SxReadWindow(CameraDevice device, int field, int index, int x, int y, int width, int height, int binX,
                 int binY, int milliseconds) {
    uint8_t data[14] = {};
    PutLe16(data, x);
    PutLe16(data + 2, y);
    PutLe16(data + 4, width);
    PutLe16(data + 6, height);
    data[8] = uint8_t(binX);
    data[9] = uint8_t(binY);
    // An untimed read sends 10 data bytes. A timed one sends 14, with the time in bytes 10 and 11;
    // bytes 12 and 13 stay zero as its upper half.
    if (milliseconds < 0) return SendSxBlock(device, kSxRead, field, index, data, 10);
    // The camera takes a 32-bit time; the system never asks beyond 16 bits.
    if (milliseconds > 65535) milliseconds = 65535;
    PutLe16(data + 10, milliseconds);
    return SendSxBlock(device, kSxTimedRead, field, index, data, 14);
}

int SendMx7cReport(CameraDevice device, const uint8_t report[9]) { return WriteUsbDevice(device, report, 9) == 9; }

int SendMx7cWindowReport(CameraDevice device, int r, int c) {
    if (r > 255) r = 255;
    if (r < 0) r = 0;
    if (c > 255) c = 255;
    if (c < 0) c = 0;
    // Each limit is followed by its complement to 256: r = 10 gives 10 and 246, while r = 0 gives
    // 0 and 0, since 256 wraps in a byte.
    uint8_t report[9] = {0x00, 0x04, 0x00, 0x00, uint8_t(r), uint8_t(256 - r), uint8_t(c), uint8_t(256 - c), 0x01};
    return SendMx7cReport(device, report);
}

int ReadTransfer(CameraDevice device, uint8_t* buffer, size_t bufferBytes, size_t count) {
    // The upper bound keeps the cast to int below from overflowing. A count of 0 passes and
    // answers 1 without a read.
    if (!buffer || count > bufferBytes || count > 0x7FFFFFFF) return 0;
    size_t done = 0;
    // One read asks for it all; a device that hands it out in pieces is read
    // on until it has nothing more.
    while (done < count) {
        int n = ReadUsbDevice(device, buffer + done, int(count - done));
        // Zero bytes counts as failure too; otherwise a silent device would keep this loop running
        // forever.
        if (n <= 0) return 0;
        done += size_t(n);
    }
    return 1;
}
