#include "browser/RenameWindowRunners.h"

RenameWindowRunners& renameWindowRunners()
{
    static RenameWindowRunners runners;
    return runners;
}
