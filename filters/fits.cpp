// Stand-in until the format's reader lands.
#include "filters/pixelimage.h"
uint32_t ReadFits(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t) { return 0; }
uint32_t WriteFits(EditingWindow*, PixelBuffer*, BufferedFile*, const char*, uint16_t) { return 0; }
