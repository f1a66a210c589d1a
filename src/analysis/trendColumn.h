#pragma once
// One column of a trend (its times or its values): a sequence of doubles
// that reads back exactly what it was given. While every number given is a
// whole count of its unit read back as count * unit (beat times and the
// intervals of the beats file are kept to the millisecond, the ST level in
// steps of the recording), the column holds the counts, 4 bytes a point
// instead of 8; the first number that is not turns the column into plain
// doubles until it is cleared.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

class TTrendColumn {
public:
    // Reads the column's numbers by value.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = double;

        const_iterator() = default;
        double operator*() const { return (*column)[index]; }
        double operator[](difference_type n) const { return (*column)[index + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { ++index; return *this; }
        const_iterator operator++(int) { auto was = *this; ++index; return was; }
        const_iterator& operator--() { --index; return *this; }
        const_iterator operator--(int) { auto was = *this; --index; return was; }
        const_iterator& operator+=(difference_type n) { index += static_cast<std::size_t>(n); return *this; }
        const_iterator& operator-=(difference_type n) { index -= static_cast<std::size_t>(n); return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.index) - static_cast<difference_type>(b.index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index == b.index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index <=> b.index; }

    private:
        friend class TTrendColumn;
        const_iterator(const TTrendColumn* c, std::size_t i) : column(c), index(i) {}
        const TTrendColumn* column = nullptr;
        std::size_t index = 0;
    };
    using iterator = const_iterator;
    using value_type = double;
    using size_type = std::size_t;

    TTrendColumn() = default;
    // A plain series taken as a column, so that the measures read either.
    TTrendColumn(const std::vector<double>& numbers);
    TTrendColumn(std::initializer_list<double> numbers);

    std::size_t size() const { return wide ? doubles.size() : counts.size(); }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t i) const { return wide ? doubles[i] : counts[i] * unit; }
    double back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The unit of the counts, 0.001 unless set; a column that holds counts
    // of another unit turns into doubles.
    void setUnit(double u);
    void push_back(double number);
    void reserve(std::size_t n);
    void clear();
    // Positions are this column's; [first, last) of an insert another column's.
    const_iterator erase(const_iterator first, const_iterator last);
    void insert(const_iterator at, const_iterator first, const_iterator last);

    // The first n numbers (at most size()) into `out`, as operator[] reads them.
    void copyTo(double* out, std::size_t n) const;

    // Whether the numbers are held as counts of the unit.
    bool heldInCounts() const { return !wide; }

    friend bool operator==(const TTrendColumn& a, const TTrendColumn& b);
    friend bool operator==(const TTrendColumn& a, const std::vector<double>& b);

private:
    void widen();

    bool wide = false;
    double unit = 0.001;
    std::vector<std::int32_t> counts; // while not wide
    std::vector<double> doubles;      // once wide
};
