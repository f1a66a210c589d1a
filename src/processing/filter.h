#pragma once
// The interface through which generated signals run a sample filter.
#include "processing/filterWindow.h"

template <class T, class U>
class TFilter {
public:
    virtual ~TFilter() = default;

    // Filters `length` samples of `current`, with its neighbours (null for a
    // missing one), into out.
    virtual void filterBlock(const T* current, U* out, const T* previous, const T* next,
                             int length) const = 0;
    // Filters the window's current block into window.length samples of out.
    virtual void filterWindow(const TFilterWindow<T>& window, U* out) const = 0;
};
