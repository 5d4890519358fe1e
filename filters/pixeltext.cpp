// Stand-in until the format's reader lands.
#include "filters/pixelimage.h"
uint32_t ReadPixelText(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t) { return 0; }
uint32_t WritePixelText(EditingWindow*, PixelBuffer*, BufferedFile*, const char*, uint16_t) { return 0; }
