#include "model/vector.h"

namespace {

enum class SumOf { Products, Squares, Values };

// N sums over arrays of `size` doubles, each in index order.
template <SumOf kind, int N>
void sideBySide(const double* const* a, const double* const* b, int size, double* sums)
{
    double s[N] = {};
    for (int i = 0; i < size; ++i) {
        for (int k = 0; k < N; ++k) {
            if constexpr (kind == SumOf::Products)
                s[k] += a[k][i] * b[k][i];
            else if constexpr (kind == SumOf::Squares)
                s[k] += a[k][i] * a[k][i];
            else
                s[k] += a[k][i];
        }
    }
    for (int k = 0; k < N; ++k)
        sums[k] = s[k];
}

template <SumOf kind>
void sums(const Vector* const* a, const Vector* const* b, int count, double* out)
{
    HOLTER_CHECK(count <= 4, "vector");
    if (count < 1)
        return;
    const double* x[4] = {};
    const double* y[4] = {};
    const int size = a[0]->size;
    for (int k = 0; k < count; ++k) {
        HOLTER_CHECK(a[k]->size == size && (!b || b[k]->size == size), "vector");
        x[k] = a[k]->data;
        y[k] = b ? b[k]->data : nullptr;
    }
    switch (count) {
    case 1: sideBySide<kind, 1>(x, y, size, out); break;
    case 2: sideBySide<kind, 2>(x, y, size, out); break;
    case 3: sideBySide<kind, 3>(x, y, size, out); break;
    default: sideBySide<kind, 4>(x, y, size, out); break;
    }
}

// The vectors of a span as the sums take them.
template <class V>
int pointers(std::span<V> vectors, const Vector* (&out)[4])
{
    HOLTER_CHECK(vectors.size() <= 4, "vector");
    for (std::size_t k = 0; k < vectors.size(); ++k)
        out[k] = &vectors[k];
    return static_cast<int>(vectors.size());
}

} // namespace

void dotProducts(const Vector* const* a, const Vector* const* b, int count, double* out)
{
    sums<SumOf::Products>(a, b, count, out);
}

void means(std::span<const Vector> vectors, double* out)
{
    const Vector* each[4] = {};
    const int count = pointers(vectors, each);
    sums<SumOf::Values>(each, nullptr, count, out);
    for (int k = 0; k < count; ++k)
        out[k] /= vectors[0].size;
}

void normalizeAll(std::span<Vector> vectors)
{
    const Vector* each[4] = {};
    const int count = pointers(vectors, each);
    double squares[4];
    sums<SumOf::Squares>(each, nullptr, count, squares);
    for (int k = 0; k < count; ++k)
        vectors[static_cast<std::size_t>(k)].normalizeBy(squares[k]);
}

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
