/*
 * Keeps the program's one burn context, built on first use.
 */
#include "BurnContext.h"

BurnContext& burnContext()
{
    static BurnContext context;
    return context;
}
