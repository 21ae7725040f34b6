#include "core/demo_title.h"

namespace qv {

const char* DemoTitle::titleName() const
{
    return "Quillore Demo";
}

bool DemoTitle::claimsDisc(const std::string& discSerial) const
{
    return discSerial == serial;
}

std::string DemoTitle::folder() const
{
    return std::string("title/") + serial;
}

} // namespace qv
