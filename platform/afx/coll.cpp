/*
 * Sets up run-time class support for CObList, whose list operations are templates.
 */
#include "platform/afx/coll.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
