#pragma once
// The text of an Error thrown by a call; "" when it throws none.
#include "platform/errors.h"

#include <string>

template <class Error = holter::HolterError, class Call>
std::string thrownText(Call call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}
