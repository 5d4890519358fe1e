// Arcs and spirals drawn with three clicks: centre, start, end. The steps
// cycle by themselves until Esc.
#pragma once

#include "core/editwindow.h"

int ArcPointsStep(EditingWindow* window);
int SpiralPointsStep(EditingWindow* window);
int ArcPointsCancelStep(EditingWindow* window);
int SpiralPointsCancelStep(EditingWindow* window);
