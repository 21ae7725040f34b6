#include "core/demo_title_registration.h"

#include "core/demo_title.h"

namespace qv {

void registerDemoTitle()
{
    static DemoTitle module;
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerTitleModule(&module);
}

} // namespace qv
