// The program-wide option word, holding the defaults until start-up reads the
// settings into it.
#include "core/options.h"

uint32_t OptionFlags = kDefaultOptionFlags;
