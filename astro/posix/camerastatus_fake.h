// The native build's status controls of the camera window: every text
// written is recorded with its window, and each log list keeps its lines.
// Only native tests include this.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/windowtypes.h"

std::vector<std::pair<WindowHandle, std::string>>& CameraTextLog();
std::map<WindowHandle, std::vector<std::string>>& CameraListLines();
// Repaints asked per control.
std::map<WindowHandle, int>& CameraRedraws();
