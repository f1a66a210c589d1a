#include "model/vector.h"

Vector addVectors(const Vector& v1, const Vector& v2)
{
    HOLTER_CHECK(v1.size == v2.size, "vector");
    Vector result(v1.size);
    for (int i = 0; i < v1.size; ++i)
        result.data[i] = v1.data[i] + v2.data[i];
    return result;
}

double dotProduct(const Vector& v1, const Vector& v2)
{
    HOLTER_CHECK(v1.size == v2.size, "vector");
    double sum = 0.0;
    for (int i = 0; i < v1.size; ++i)
        sum += v1.data[i] * v2.data[i];
    return sum;
}

Vector scaleVector(double x, const Vector& v)
{
    Vector result(v.size);
    for (int i = 0; i < v.size; ++i)
        result.data[i] = x * v.data[i];
    return result;
}

Vector convolve(const Vector& a, const Vector& b)
{
    const int size = a.size + b.size - 1;
    HOLTER_CHECK(size > 0, "vector");
    Vector result(size);
    for (int i = 0; i < size; ++i) {
        double sum = 0.0;
        for (int j = 0; j < b.size; ++j) {
            const int k = i - j;
            if (k >= 0 && k < a.size)
                sum += a.data[k] * b.data[j];
        }
        result.data[i] = sum;
    }
    return result;
}

Vector upsample(const Vector& v)
{
    const int size = 2 * v.size - 1;
    HOLTER_CHECK(size > 0, "vector");
    Vector result(size);
    for (int i = 0; i < v.size; ++i)
        result.data[2 * i] = v.data[i];
    return result;
}

Vector addCentered(const Vector& a, const Vector& b)
{
    if (b.size > a.size) {
        Vector result(b);
        const int offset = b.size / 2 - a.size / 2;
        for (int i = 0; i < a.size; ++i)
            result.data[offset + i] += a.data[i];
        return result;
    }
    Vector result(a);
    const int offset = a.size / 2 - b.size / 2;
    for (int i = 0; i < b.size; ++i)
        result.data[offset + i] += b.data[i];
    return result;
}
