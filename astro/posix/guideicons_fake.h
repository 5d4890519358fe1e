// The native build's direction icons of the autoguider: every change is
// recorded. Only native tests include this.
#pragma once

#include <vector>

struct GuideIconChange {
    int button;   // 1 North, 2 South, 3 East, 4 West
    int state;    // kGuideIconRest or kGuideIconActive
};

std::vector<GuideIconChange>& GuideIconLog();
