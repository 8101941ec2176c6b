/*
 * Builds the status line shown while the local stacks cannot be used.
 */
#include "localstacks.h"

#include "windowtr.h"

QString LocalStacks::unavailableText(const QString &problem)
{
    return windowTr("Local stacks unavailable: ") + problem
        + windowTr(". No stack is stored until it can be used.");
}
