#pragma once
// A counted, owned array of doubles with value semantics: beat templates,
// beat segments, averaged beats and filter kernels.
#include "platform/check.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

class Vector {
public:
    Vector() : size(10), data(new double[10]()) {}

    explicit Vector(int size) : size(size)
    {
        HOLTER_CHECK(size > 0, "vector");
        data = new double[size]();
    }

    Vector(int size, const double* values) : size(size)
    {
        HOLTER_CHECK(size > 0, "vector");
        data = new double[size];
        std::copy(values, values + size, data);
    }

    Vector(const Vector& other) : size(other.size), data(new double[other.size])
    {
        std::copy(other.data, other.data + other.size, data);
    }

    Vector(Vector&& other) noexcept
        : size(std::exchange(other.size, 0)), data(std::exchange(other.data, nullptr))
    {
    }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            double* copy = new double[other.size];
            std::copy(other.data, other.data + other.size, copy);
            delete[] data;
            data = copy;
            size = other.size;
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            delete[] data;
            size = std::exchange(other.size, 0);
            data = std::exchange(other.data, nullptr);
        }
        return *this;
    }

    ~Vector() { delete[] data; }

    double mean() const
    {
        double sum = 0.0;
        for (int i = 0; i < size; ++i)
            sum += data[i];
        return sum / size;
    }

    void subtractValue(double x)
    {
        for (int i = 0; i < size; ++i)
            data[i] -= x;
    }

    double sumOfSquares() const
    {
        double sum = 0.0;
        for (int i = 0; i < size; ++i)
            sum += data[i] * data[i];
        return sum;
    }

    // Scales to Euclidean norm 1; a (near) zero vector is left as it is.
    void normalize() { normalizeBy(sumOfSquares()); }

    // normalize, its sum of squares already known.
    void normalizeBy(double sumOfSquares)
    {
        const double n = std::sqrt(sumOfSquares);
        if (n < 1e-6)
            return;
        const double f = 1.0 / n;
        for (int i = 0; i < size; ++i)
            data[i] *= f;
    }

    // Becomes x times v (x * v[i], as scaleVector), in its own storage when
    // the sizes agree: a template rescaled at every beat takes no memory.
    void setScaled(double x, const Vector& v)
    {
        if (size != v.size)
            *this = Vector(v.size);
        for (int i = 0; i < size; ++i)
            data[i] = x * v.data[i];
    }

    // other must have at least this vector's size.
    void add(const Vector& other)
    {
        for (int i = 0; i < size; ++i)
            data[i] += other.data[i];
    }

    // other must have at least this vector's size.
    void subtract(const Vector& other)
    {
        for (int i = 0; i < size; ++i)
            data[i] -= other.data[i];
    }

    Vector reversed() const
    {
        Vector result(size);
        for (int i = 0; i < size; ++i)
            result.data[i] = data[size - 1 - i];
        return result;
    }

    double max() const
    {
        double m = data[0];
        for (int i = 1; i < size; ++i)
            if (data[i] > m)
                m = data[i];
        return m;
    }

    int size;
    double* data;
};

// Sums of up to four vectors of one size, each added in index order as a
// lone sum adds it, so the results are the same to the bit: the additions of
// one sum wait for each other, those of different sums do not, so sums taken
// side by side cost about what one costs.
// out[k] = the sum of a[k][i] * b[k][i].
void dotProducts(const Vector* const* a, const Vector* const* b, int count, double* out);
// out[k] = vectors[k].mean().
void means(std::span<const Vector> vectors, double* out);
// Each vector normalised, as normalize does.
void normalizeAll(std::span<Vector> vectors);

Vector addVectors(const Vector& v1, const Vector& v2);
double dotProduct(const Vector& v1, const Vector& v2);
Vector scaleVector(double x, const Vector& v);
// Full discrete convolution, a.size + b.size - 1 long.
Vector convolve(const Vector& a, const Vector& b);
// A zero between every two elements: 2 x v.size - 1 long.
Vector upsample(const Vector& v);
// The longer vector with the shorter one added onto its middle.
Vector addCentered(const Vector& a, const Vector& b);
