// Stand-in until the format's reader lands.
#include "filters/pixelimage.h"
uint32_t ReadHeaderRaster(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t) { return 0; }
