/*
 * Defines the shared acquisition-dialog pointer, which starts out null.
 */
#include "recorders/acquireDialog.h"

IAcquireDialog* FormAcquire = nullptr;
