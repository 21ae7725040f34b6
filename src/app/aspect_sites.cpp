#include "app/title_link.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

void applyAspectToSites(TitleFacts& title, double aspect)
{
    if (!title.hasOperandSites || title.sitesOff)
        return;
    const double a = aspect > 0 ? aspect : 1.0;
    for (AspectSite& site : title.wideSites) {
        if (site.skip)
            continue;
        int32_t value = site.consoleValue;
        if (site.divide || site.multiply) {
            const double f = site.divide ? site.consoleValue / a : site.consoleValue * a;
            // A product a hair above a whole number, from rounding, is not lifted to the next one.
            const double rounded = site.ceiling ? std::ceil(f - 0.000000001) : std::round(f);
            value = int32_t(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
        }
        if (value != site.value) {
            site.value = value;
            ++title.siteChanges;
        }
    }
    title.appliedAspect = a;
}

} // namespace qv
