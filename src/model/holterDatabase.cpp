#include "model/holterDatabase.h"

#include "model/holterStudy.h"

void discardStudy(THolterDatabase& database, THolterStudy* study)
{
    if (!study)
        return;
    const int id = study->id;
    try {
        database.closeStudy(study);
    } catch (...) {
        // The close has let the study go before reporting its save.
    }
    database.deleteStudy(id);
}
