// The native build's direction icons of the autoguider: every change is
// recorded; so is every guide view drawn and every chart repaint asked for.
// Only native tests include this.
#pragma once

#include <vector>

struct GuideIconChange {
    int button;   // 1 North, 2 South, 3 East, 4 West
    int state;    // kGuideIconRest or kGuideIconActive
};

std::vector<GuideIconChange>& GuideIconLog();

// Counts of DrawGuideView calls that had a view and RedrawGuideCharts
// calls that had a chart.
struct GuideViewLog {
    int views = 0;
    int charts = 0;
};
GuideViewLog& TheGuideViewLog();
