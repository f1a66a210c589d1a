#include "model/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <span>
#include <vector>

namespace {

Vector make(std::initializer_list<double> values)
{
    return Vector(static_cast<int>(values.size()), std::data(values));
}

std::vector<double> elements(const Vector& v)
{
    return std::vector<double>(v.data, v.data + v.size);
}

using D = std::vector<double>;

} // namespace

TEST(Vector, ConstructionCopyAndAssignment)
{
    const Vector d;
    EXPECT_EQ(elements(d), D(10, 0.0));
    EXPECT_EQ(d.mean(), 0.0);
    EXPECT_EQ(elements(Vector(3)), D(3, 0.0));

    Vector a = make({1, 2, 3, 4});
    Vector copy(a);
    a.data[0] = 9;
    EXPECT_EQ(elements(copy), (D{1, 2, 3, 4})); // deep

    Vector target; // 10 elements
    target = copy;
    EXPECT_EQ(target.size, 4);
    copy.data[1] = 7;
    EXPECT_EQ(elements(target), (D{1, 2, 3, 4}));
    target = target;
    EXPECT_EQ(elements(target), (D{1, 2, 3, 4}));

    // Arrays of vectors are built empty and assigned.
    std::vector<Vector> perChannel(3);
    perChannel[1] = make({5, 6});
    EXPECT_EQ(elements(perChannel[1]), (D{5, 6}));
    perChannel.push_back(make({1}));
    EXPECT_EQ(elements(perChannel[1]), (D{5, 6}));
}

TEST(Vector, MemberOperations)
{
    Vector v = make({1, 2, 3, 6});
    EXPECT_DOUBLE_EQ(v.mean(), 3.0);
    EXPECT_DOUBLE_EQ(v.sumOfSquares(), 50.0);
    v.subtractValue(3);
    EXPECT_EQ(elements(v), (D{-2, -1, 0, 3}));
    v.add(make({1, 1, 1, 1, 99}));
    EXPECT_EQ(elements(v), (D{-1, 0, 1, 4}));
    v.subtract(make({1, 2, 3, 4}));
    EXPECT_EQ(elements(v), (D{-2, -2, -2, 0}));

    EXPECT_EQ(make({-5, -2, -7}).max(), -2);
    EXPECT_EQ(elements(make({1, 2, 3}).reversed()), (D{3, 2, 1}));
    EXPECT_EQ(elements(make({4}).reversed()), (D{4}));

    // In place or resized, the very values scaleVector gives.
    const Vector source = make({0.1, -3, 7.7, 1e300});
    for (const int startSize : {4, 2, 9}) {
        Vector t(startSize);
        t.setScaled(1.0 / 3, source);
        EXPECT_EQ(elements(t), elements(scaleVector(1.0 / 3, source))) << startSize;
    }
}

TEST(Vector, NormalizeLeavesNearZeroVectorsAlone)
{
    struct Case { Vector in; D out; };
    const Case cases[] = {
        {Vector(), D(10, 0.0)},
        {make({0, 2}), D{0, 1}},
        {make({0.0000001, 0}), D{0.0000001, 0}},
        {make({3, -4}), D{0.6, -0.8}},
    };
    for (const Case& c : cases) {
        Vector v = c.in;
        v.normalize();
        ASSERT_EQ(v.size, static_cast<int>(c.out.size()));
        for (int i = 0; i < v.size; ++i)
            EXPECT_DOUBLE_EQ(v.data[i], c.out[i]) << i;
    }
}

TEST(Vector, FreeFunctions)
{
    struct Case { const char* name; Vector result; D expected; };
    const Case cases[] = {
        {"addVectors", addVectors(make({1, 2}), make({10, 20})), D{11, 22}},
        {"scale half", scaleVector(0.5, make({2, -4, 1})), D{1, -2, 0.5}},
        {"scale zero", scaleVector(0.0, make({2, -4, 1})), D{0, 0, 0}},
        {"convolve", convolve(make({1, 2}), make({1, 1, 1})), D{1, 3, 3, 2}},
        {"convolve 1x1", convolve(make({3}), make({-2})), D{-6}},
        {"convolve long b", convolve(make({1, 0, -1}), make({1, 2})), D{1, 2, -1, -2}},
        {"upsample", upsample(make({1, 2, 3})), D{1, 0, 2, 0, 3}},
        {"upsample 1", upsample(make({4})), D{4}},
        {"centered b longer", addCentered(make({1, 1}), make({10, 20, 30, 40, 50})),
         D{10, 21, 31, 40, 50}},
        {"centered equal", addCentered(make({1, 2, 3}), make({10, 20, 30})), D{11, 22, 33}},
        {"centered a longer", addCentered(make({1, 2, 3, 4}), make({10})), D{1, 2, 13, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elements(c.result), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(dotProduct(make({1, 2, 3}), make({4, -5, 6})), 12.0);
}

TEST(Vector, SumsSideBySideEqualLoneSumsToTheBit)
{
    // Magnitudes far apart, so that any other order of the additions
    // (pairwise, by lanes) rounds differently: the fixture shows it below.
    const auto values = [](int seed) {
        Vector v(37);
        for (int i = 0; i < v.size; ++i)
            v.data[i] = ((i * 7 + seed) % 5 - 2) * std::ldexp(1.0, (i * 13 + seed * 5) % 60 - 30) + 0.1 * seed;
        return v;
    };
    const Vector a[4] = {values(1), values(2), values(3), values(4)};
    const Vector b[4] = {values(5), values(6), values(7), values(8)};
    double lanes[2] = {};
    for (int i = 0; i < a[0].size; ++i)
        lanes[i % 2] += a[0].data[i] * a[0].data[i];
    ASSERT_NE(lanes[0] + lanes[1], a[0].sumOfSquares()) << "the fixture does not tell orders apart";

    for (int count = 1; count <= 4; ++count) {
        const Vector* pa[4] = {&a[0], &a[1], &a[2], &a[3]};
        const Vector* pb[4] = {&b[0], &b[1], &b[2], &b[3]};
        double dots[4] = {};
        dotProducts(pa, pb, count, dots);
        double mean[4] = {};
        means(std::span(a, static_cast<size_t>(count)), mean);
        std::vector<Vector> together(a, a + count);
        normalizeAll(together);
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(dots[k], dotProduct(a[k], b[k])) << count << " " << k;
            EXPECT_EQ(mean[k], a[k].mean()) << count << " " << k;
            Vector alone = a[k];
            alone.normalize();
            EXPECT_EQ(elements(together[static_cast<size_t>(k)]), elements(alone)) << count << " " << k;
        }
    }
    // None is no error; a near-zero vector is left alone as normalize leaves it.
    normalizeAll(std::span<Vector>());
    std::vector<Vector> tiny{make({1e-7, 0}), make({3, -4})};
    normalizeAll(tiny);
    EXPECT_EQ(elements(tiny[0]), (D{1e-7, 0}));
    Vector alone = make({3, -4});
    alone.normalize();
    EXPECT_EQ(elements(tiny[1]), elements(alone));
}

TEST(VectorDeathTest, PreconditionsEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Vector(0), "size > 0, vector line");
    EXPECT_DEATH(Vector(-1, nullptr), "size > 0");
    EXPECT_DEATH(addVectors(Vector(2), Vector(3)), "v1.size == v2.size, vector line");
    EXPECT_DEATH(dotProduct(Vector(2), Vector(3)), "v1.size == v2.size");
    std::vector<Vector> unequal{Vector(2), Vector(3)};
    EXPECT_DEATH(normalizeAll(unequal), "vector line");
    std::vector<Vector> five(5, Vector(2));
    EXPECT_DEATH(normalizeAll(five), "vector line");
}
