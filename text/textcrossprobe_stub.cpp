// Stand-ins for the report code's cross-probe handlers until it joins the
// build: a probe marks nothing. This file goes when the handlers arrive.
#include "text/textcrossprobe.h"

void CrossProbeBomLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbePartsListLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbeNetlistInputLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbeNetScanLogLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbePinListLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbeWireListLine(EditingWindow*, EditingWindow*, int, int) {}
void CrossProbeIpcdListLine(EditingWindow*, EditingWindow*, int, int) {}
