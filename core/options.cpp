// The program-wide option word, zoom steps and wheel step, holding the
// defaults until start-up reads the settings into them.
#include "core/options.h"

uint32_t OptionFlags = kDefaultOptionFlags;
int ZoomStepTable[9] = {2, 1, 4, 2, 1, 4, 2, 1, 4};
int MouseWheelStep = kDefaultMouseWheelStep;
