// Vector, quaternion and interpolation semantics.
#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"

using namespace engine;

TEST(Vector3, EqualityIsSquaredDistanceBelowOneTenBillionth) {
    struct Case {
        float offset;
        bool equal;
    } cases[] = {{0.0f, true}, {5e-6f, true}, {9e-6f, true}, {1.1e-5f, false}, {1e-3f, false}};
    for (auto c : cases) {
        Vector3 a(1, 2, 3), b(1 + c.offset, 2, 3);
        EXPECT_EQ(a == b, c.equal) << c.offset;
        EXPECT_EQ(a != b, !c.equal) << c.offset;
    }
}

TEST(Vector3, AngleOfTinyVectorIsNinety) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1e-6f, 0, 0), Vector3(1, 0, 0)), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), Vector3::forward()), 90.0f);
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90.0f, 1e-4);
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 180.0f, 1e-3);
    EXPECT_NEAR(Vector3::Angle(Vector3(2, 0, 0), Vector3(1, 0, 1)), 45.0f, 1e-4);
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
}

TEST(Vector3, LerpClampsT) {
    Vector3 a(0, 0, 0), b(10, 0, 0);
    EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.25f), Vector3(2.5f, 0, 0));
}

static void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Quaternion, EulerTurnsZThenXThenY) {
    // Each row: Euler angles, a vector, where it ends.
    struct Case {
        Vector3 euler, v, expected;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // +y turns +z toward +x
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +x turns +z toward -y
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // +z turns +x toward +y
        // z first: (1,0,0) -> (0,1,0); then x 90: (0,1,0) -> (0,0,1); then y 90: (0,0,1) -> (1,0,0)
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        // x first would give a different answer here: z 90 then x 90 sends (0,1,0) to (-1,0,0)
        {{90, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
        {{180, 0, 180}, {3, 0, 4}, {-3, 0, -4}},  // the aim line's half turn about the vertical
    };
    for (auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.v, c.expected);
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    Vector3 cases[] = {{10, 20, 30}, {55.8f, 0, 0}, {0, 270, 0}, {331.5f, 180, 180}, {80, 10, 350}};
    for (auto& e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_TRUE(q == back) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(q.eulerAngles()[i], 0.0f);
            EXPECT_LT(q.eulerAngles()[i], 360.0f);
        }
    }
}

TEST(Quaternion, SlerpClampsAndFollowsShortArc) {
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Slerp(a, b, -0.5f) == a);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 1.5f) == b);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3);
    // b and -b are the same turn: the path must still be 45 degrees at the middle.
    Quaternion nb(-b.x, -b.y, -b.z, -b.w);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, nb, 0.5f)), 45.0f, 1e-3);
}

TEST(Quaternion, LookRotationFacesTheDirection) {
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, -1, 1}, {0, -1, 0.001f}};
    for (auto& d : dirs) ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d.normalized());
}

TEST(Color, LerpClamps) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2.0f), Color::white());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), -1.0f), Color::black());
}
