// The box grid answers every box that meets the query, once each and in
// number order, whatever the boxes' sizes; boxes it cannot place are
// offered to every query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "core/boxgrid.h"

namespace {

bool Meets(const GridBox& b, double x1, double y1, double x2, double y2) {
    return std::fmax(b.x1, b.x2) >= x1 && std::fmin(b.x1, b.x2) <= x2 && std::fmax(b.y1, b.y2) >= y1 &&
           std::fmin(b.y1, b.y2) <= y2;
}

TEST(BoxGrid, AnswersEveryBoxThatMeetsTheQueryInNumberOrder) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(-5, 5), size(0, 0.3);
    std::vector<GridBox> boxes;
    for (int i = 0; i < 3000; i++) {
        double x = at(rng), y = at(rng);
        // Corners in either order, points, and a few boxes that span the field.
        if (i % 500 == 7) boxes.push_back({-6, -6, 6, 6});
        else if (i % 3 == 0) boxes.push_back({x + size(rng), y, x, y + size(rng)});
        else if (i % 3 == 1) boxes.push_back({x, y, x, y});
        else boxes.push_back({x, y, x + size(rng), y + size(rng)});
    }
    boxes.push_back({NAN, 0, 1, 1});   // cannot be placed: offered to every query
    BoxGrid grid;
    BuildBoxGrid(&grid, boxes);
    std::vector<uint32_t> found;
    for (int q = 0; q < 500; q++) {
        double x = at(rng) * 1.3, y = at(rng) * 1.3, w = q % 5 ? size(rng) : 0.0, margin = q % 7 ? 0.0 : 0.05;
        QueryBoxGrid(&grid, x + w, y, x, y + w, margin, &found);
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        ASSERT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "each box once";
        std::vector<uint32_t> want;
        for (uint32_t k = 0; k < boxes.size(); k++)
            if (Meets(boxes[k], x - margin, y - margin, x + w + margin, y + w + margin)) want.push_back(k);
        std::vector<uint32_t> missing;
        std::set_difference(want.begin(), want.end(), found.begin(), found.end(), std::back_inserter(missing));
        EXPECT_TRUE(missing.empty()) << "query " << q << " misses box " << missing[0];
        EXPECT_EQ(found.back(), boxes.size() - 1) << "the box that is no number is offered";
        EXPECT_LE(found.size(), want.size() + 1) << "no box far from the query";
    }
    // A box that only touches the query's edge is met.
    BuildBoxGrid(&grid, {{0, 0, 1, 1}, {2, 2, 3, 3}});
    QueryBoxGrid(&grid, 1, 1, 2, 2, 0.0, &found);
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 1}));
    BuildBoxGrid(&grid, {});
    QueryBoxGrid(&grid, 0, 0, 1, 1, 0.0, &found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
