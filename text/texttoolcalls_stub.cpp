// Stand-in for the image-map import until its own definition joins the
// build: it finds nothing and changes nothing.
#include "text/texttoolcalls.h"

int ImportImageMap(EditingWindow*) { return 0; }
