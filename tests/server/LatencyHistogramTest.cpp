// The latency histogram behind the server's and the load tool's figures: percentiles land on the right bucket
// bound in both ranges, and merging adds counts.
#include <gtest/gtest.h>

#include "server/Server.h"

namespace carrom::server {
namespace {

TEST(LatencyHistogram, PercentilesInBothRanges) {
    struct Case {
        std::vector<std::int64_t> samples;
        double p;
        std::int64_t expected;  // microseconds: the bucket's upper bound, never above the largest sample
    };
    std::vector<Case> cases{
        {{}, 0.5, 0},
        {{5}, 0.5, 5},
        {{5, 15, 25, 35}, 0.5, 20},
        {{5, 15, 25, 35}, 0.99, 35},
        {{9999, 10000, 10500, 250000}, 0.25, 10000},
        {{9999, 10000, 10500, 250000}, 0.5, 11000},
        {{9999, 10000, 10500, 250000}, 1.0, 250000},
        {{100, 7'000'000}, 0.99, 7'000'000},
        {{20'000'000}, 0.5, 20'000'000},  // past the last bucket: the largest sample
    };
    for (const auto& c : cases) {
        LatencyHistogram h;
        for (auto s : c.samples) h.Add(s);
        EXPECT_EQ(h.Percentile(c.p), c.expected) << "p" << c.p << " of " << c.samples.size() << " samples";
    }
}

TEST(LatencyHistogram, MergeAddsCountsAndKeepsTheWorst) {
    LatencyHistogram a, b;
    for (int i = 0; i < 99; ++i) a.Add(100);
    b.Add(50'000);
    a.Merge(b);
    EXPECT_EQ(a.Count(), 100u);
    EXPECT_EQ(a.Max(), 50'000);
    EXPECT_EQ(a.Percentile(0.5), 110);
    EXPECT_EQ(a.Percentile(1.0), 50'000);
}

}  // namespace
}  // namespace carrom::server
