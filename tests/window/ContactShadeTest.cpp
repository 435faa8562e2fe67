// The contact shade under the discs, drawn again only round what moved: after any run of moves it must equal the
// shade drawn afresh, and the rows it reports must hold every texel that changed (the rest is not uploaded).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

#include "app/window/ContactShade.h"

using namespace carrom::window;

namespace {

constexpr float kHalf = 9.9f, kTop = 0.25f;
constexpr float kRadius = 0.41f;
const glm::mat4 kBoard = glm::translate(glm::mat4(1), glm::vec3(0, 0.5f, 0));
constexpr float kResting = 0.75f;  // world height of a disc's bottom resting on that board

glm::vec4 Disc(float x, float z, float bottom = kResting) { return {x, z, kRadius, bottom}; }

struct Step {
    const char* what;
    glm::mat4 board;
    std::vector<glm::vec4> discs;
};

}  // namespace

TEST(ContactShade, DarkensUnderADiscOnlyAndClearsWhereItLeft) {
    ContactShade shade;
    int first = 0, last = 0;
    ASSERT_TRUE(shade.Update(kHalf, kTop, kBoard, {Disc(0, 0)}, first, last));
    const auto at = [&](float x, float z) {
        const int i = static_cast<int>((x + kHalf) / (2 * kHalf) * ContactShade::kSize);
        const int j = static_cast<int>((z + kHalf) / (2 * kHalf) * ContactShade::kSize);
        return shade.pixels()[static_cast<size_t>(j) * ContactShade::kSize + i];
    };
    EXPECT_LT(at(0, 0), 120);   // under the disc: 0.4 of the light
    EXPECT_EQ(at(3, 3), 255);   // far from it: none taken
    EXPECT_FALSE(shade.Update(kHalf, kTop, kBoard, {Disc(0, 0)}, first, last));  // nothing moved
    ASSERT_TRUE(shade.Update(kHalf, kTop, kBoard, {Disc(3, 3)}, first, last));
    EXPECT_EQ(at(0, 0), 255);   // where it was
    EXPECT_LT(at(3, 3), 120);   // where it is
}

TEST(ContactShade, RedrawingWhatMovedEqualsDrawingAfresh) {
    const glm::mat4 turned = glm::rotate(kBoard, glm::radians(30.0f), glm::vec3(0, 1, 0));
    const std::vector<Step> steps = {
        {"a rack in the middle", kBoard, {Disc(0, 0), Disc(0.82f, 0), Disc(-0.82f, 0), Disc(0.41f, 0.71f)}},
        {"the pieces spread", kBoard, {Disc(0.1f, 0), Disc(2.5f, 0.3f), Disc(-4, 1), Disc(0.41f, 3)}},
        {"one pocketed (gone)", kBoard, {Disc(0.1f, 0), Disc(2.5f, 0.3f), Disc(0.41f, 3)}},
        {"one falling into a hole", kBoard, {Disc(0.1f, 0), Disc(9.3f, 9.3f, 0.2f), Disc(0.41f, 3)}},
        {"one on the edge and one off the top", kBoard, {Disc(9.85f, -2), Disc(12, 12), Disc(0.41f, 3)}},
        {"two touching", kBoard, {Disc(1, 1), Disc(1.8f, 1)}},
        {"the board turned", turned, {Disc(1, 1), Disc(1.8f, 1)}},
        {"the board back, the discs moved", kBoard, {Disc(-1, -1)}},
        {"no discs", kBoard, {}},
        {"one again", kBoard, {Disc(5, -5)}},
    };
    ContactShade kept;
    std::vector<unsigned char> before = kept.pixels();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int first = 0, last = 0;
        const bool changed = kept.Update(kHalf, kTop, step.board, step.discs, first, last);
        ContactShade fresh;
        int freshFirst = 0, freshLast = 0;
        fresh.Update(kHalf, kTop, step.board, step.discs, freshFirst, freshLast);
        ASSERT_EQ(kept.pixels(), fresh.pixels());
        // Every texel that changed lies in the rows reported.
        for (int j = 0; j < ContactShade::kSize; ++j) {
            for (int i = 0; i < ContactShade::kSize; ++i) {
                const size_t k = static_cast<size_t>(j) * ContactShade::kSize + i;
                if (before[k] == kept.pixels()[k]) continue;
                ASSERT_TRUE(changed);
                ASSERT_GE(j, first);
                ASSERT_LE(j, last);
            }
        }
        before = kept.pixels();
    }
}

// Pocketed pieces are kept under the board, at their rack places near the middle: they must leave no shade on the
// top above them, however many there are; a disc sinking into a hole fades out, and one resting shades fully.
TEST(ContactShade, OnlyDiscsOnTheTopShadeIt) {
    struct Case {
        const char* what;
        float bottom;  // world height of the disc's bottom (resting: kResting)
        bool shaded;
    };
    const Case cases[] = {
        {"resting on the top", kResting, true},
        {"just lifted (a bounce)", kResting + 0.1f, true},
        {"sinking a little into a hole", kResting - 0.05f, true},
        {"sunk into a hole", kResting - 0.6f * kRadius, false},
        {"pocketed, kept under the board", kResting - 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactShade shade;
        int first = 0, last = 0;
        shade.Update(kHalf, kTop, kBoard, {Disc(0.5f, -0.4f, c.bottom)}, first, last);
        const int i = static_cast<int>((0.5f + kHalf) / (2 * kHalf) * ContactShade::kSize);
        const int j = static_cast<int>((-0.4f + kHalf) / (2 * kHalf) * ContactShade::kSize);
        const unsigned char under = shade.pixels()[static_cast<size_t>(j) * ContactShade::kSize + i];
        if (c.shaded) EXPECT_LT(under, 200);
        else EXPECT_EQ(under, 255);
    }
    // A whole rack pocketed leaves the picture as it was with no discs at all.
    std::vector<glm::vec4> pocketed;
    for (int k = 0; k < 19; ++k) pocketed.push_back(Disc(0.8f * std::cos(k * 0.33f), 0.8f * std::sin(k * 0.33f), kResting - 3.0f));
    ContactShade shade;
    int first = 0, last = 0;
    shade.Update(kHalf, kTop, kBoard, pocketed, first, last);
    EXPECT_EQ(shade.pixels(), ContactShade().pixels());
}
