#pragma once
// A data set that holds no data: three callbacks move the caller's cursor.
// The engine calls first when a band bound to it begins, then per record
// checkEOF, prints the band unless the end was reported, and next.
#include <QString>

#include <functional>

namespace holter::rpt {

struct UserDataSet {
    QString name;
    std::function<void()> first;
    std::function<void(bool& eof)> checkEOF;
    std::function<void()> next;
};

} // namespace holter::rpt
