// GIF images: our own LZW decoder reads every image of a GIF87a or GIF89a
// file into a (1,8) PixelBuffer of the logical screen's size (each image
// drawn over a copy of the one before, as an animation shows it); the
// writer codes one-image GIF87a files through our LZW coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"

struct EditingWindow;

// Decodes the images of a GIF held in memory. Answers the number of images
// put into `images` (the caller frees them), or 0, with nothing put there,
// for bytes that are no GIF, a first image that cannot be decoded whole
// (damaged or truncated data, a bad descriptor or LZW code size), or a
// logical screen beyond what the file could fill. An image after the first
// that ends early is left out with those after it. With `firstOnly` the
// decoding stops after the first image.
int DecodeGifBytes(const uint8_t* bytes, size_t size, std::vector<PixelBuffer*>* images, bool firstOnly);

// DecodeGifBytes of the open file, whose buffer begins with its signature;
// the read position is back at the start afterwards.
int DecodeGif(BufferedFile* file, std::vector<PixelBuffer*>* images, bool firstOnly);

// The writer's LZW coder and its output.
struct GifLzwCoder {
    BufferedFile* output;
    uint32_t accumulator;      // bits not yet put into bytes, least significant first
    int bitCount;
    int width;                 // current code width, 9 to 12
    int largestCode;           // of that width; 4096 at width 12
    int nextCode;              // next free code, 258 to 4096
    bool resetWidth;           // go back to width 9 after the next code
    int64_t pixels;            // pixels coded so far
    int prefix;
    int32_t hashKeys[5003];    // -1 when free
    int16_t hashCodes[5003];
    uint8_t block[256];        // pending sub-block: count byte, then up to 255 bytes
};

void LzwEncodePixel(GifLzwCoder* coder, int index);   // 257 ends the stream
void LzwClearHashTable(GifLzwCoder* coder);
void LzwReset(GifLzwCoder* coder);
void LzwPutCode(GifLzwCoder* coder, int code);
void PutGifByte(GifLzwCoder* coder, uint8_t byte);
void FlushGifSubBlock(GifLzwCoder* coder);

// The 256 colours written for the image: its palette for (1,8) (a colour
// image reduced to (1,8) brings the palette of its reduction), the grey
// ramp for other one-channel images.
void BuildGifColourTable(const PixelBuffer* image, uint32_t* colours);

// The image reader (the contract of filters/pixelimage.h): the first image
// goes into a new or the given PixelArray; into a DataFile head every
// further image goes as a PixelArray of its own. 100 pixels per inch.
// Answers 0x74749, or 0 for another code or a file DecodeGif refuses.
uint32_t ReadGif(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);

// Writes the image into the open file as a one-image GIF87a. Answers
// kFileTypeGif, or 0 for another code, a null image or file, no memory or a
// failed write.
uint32_t WriteGif(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                  uint16_t code);
