// The bytes the system sends its self-driven cameras: SX request blocks
// (8 header bytes, then data) and MX7C HID reports (9 bytes), and the one
// rule for reading a transfer: it must arrive whole into a buffer that
// holds it, or the frame fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "astro/camerastate.h"

// SX request numbers.
constexpr int kSxClear = 1;
constexpr int kSxTimedRead = 2;
constexpr int kSxRead = 3;
constexpr int kSxReset = 6;
constexpr int kSxReadCcdParameters = 8;
constexpr int kSxGuideRelays = 9;

// SX read fields.
constexpr int kSxFieldFirst = 1;
constexpr int kSxFieldSecond = 2;
constexpr int kSxFieldBoth = 3;

constexpr int kSxCcdReplyBytes = 64;

// One SX block with its data. Answers 1 when the whole block was written.
int SendSxBlock(CameraDevice device, int request, int value, int index, const uint8_t* data, int count);
// `SxClear` (8 before exposing, 0 second clear, 0x80 before a guide subframe).
int SxClear(CameraDevice device, int value, int head);
// `SxRead` (milliseconds < 0) or `SxTimedRead` of a window.
int SxReadWindow(CameraDevice device, int field, int index, int x, int y, int width, int height, int binX,
                 int binY, int milliseconds);

// MX7C reports (bytes 0-8).
extern const uint8_t kMx7cClear[9];        // 00 02 02
extern const uint8_t kMx7cStart[9];        // 00 02 01
extern const uint8_t kMx7cStartField[9];   // 40 02 00
extern const uint8_t kMx7cEndFirst[9];     // 00 02 05
extern const uint8_t kMx7cEndSecond[9];    // 00 02 04
extern const uint8_t kMx7cFieldTransfer[9];
int SendMx7cReport(CameraDevice device, const uint8_t report[9]);
// The window transfer report for first line r (at most 255) and column c.
int SendMx7cWindowReport(CameraDevice device, int r, int c);

// Reads exactly `count` bytes into the buffer of `bufferBytes`. 1 when they
// all arrived; 0 when the count does not fit the buffer, the read failed or
// came short (a part of the buffer may then hold new bytes: the caller drops
// the frame, never shows the buffer).
int ReadTransfer(CameraDevice device, uint8_t* buffer, size_t bufferBytes, size_t count);
