#include "model/vector.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

TEST(VectorDeathTest, PreconditionsEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Vector(0), "size > 0, vector line");
    EXPECT_DEATH(Vector(-1, nullptr), "size > 0");
    EXPECT_DEATH(addVectors(Vector(2), Vector(3)), "v1.size == v2.size, vector line");
    EXPECT_DEATH(dotProduct(Vector(2), Vector(3)), "v1.size == v2.size");
}
