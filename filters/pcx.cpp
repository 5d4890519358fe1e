// Stand-in until the format's reader lands.
#include "filters/pixelimage.h"
uint32_t ReadPcx(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t) { return 0; }
