/*
 * Gives the kind of the link text that the database stores under the link key.
 */
#include "recorders/recorderLink.h"

#include "model/holterDatabase.h"

std::unique_ptr<IRecorderKind> storedRecorderKind(THolterDatabase& db)
{
    return makeRecorderKind(db.getConfig(kRecorderLinkKey));
}
