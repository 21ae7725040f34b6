#include "formats/json_value.h"

#include <cmath>

namespace qv::json {

const Value* member(const Value& value, const std::string& name)
{
    if (value.kind != Kind::Object)
        return nullptr;
    for (const Member& m : value.members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

const Value* memberArray(const Value& value, const std::string& name)
{
    const Value* found = member(value, name);
    return found && found->kind == Kind::Array ? found : nullptr;
}

int32_t memberInt(const Value& value, const std::string& name, int32_t fallback)
{
    const Value* found = member(value, name);
    return found && found->kind == Kind::Number ? toInt32(found->number) : fallback;
}

double memberNumber(const Value& value, const std::string& name, double fallback)
{
    const Value* found = member(value, name);
    return found && found->kind == Kind::Number ? found->number : fallback;
}

std::string memberText(const Value& value, const std::string& name, const std::string& fallback)
{
    const Value* found = member(value, name);
    return found && found->kind == Kind::String ? found->text : fallback;
}

bool memberBool(const Value& value, const std::string& name, bool fallback)
{
    const Value* found = member(value, name);
    return found && found->kind == Kind::Bool ? found->flag : fallback;
}

size_t count(const Value& value)
{
    if (value.kind == Kind::Array)
        return value.elements.size();
    if (value.kind == Kind::Object)
        return value.members.size();
    return 0;
}

void readFloats(const Value* value, float* out, size_t n)
{
    if (!value || value->kind != Kind::Array)
        return;
    for (size_t i = 0; i < n && i < value->elements.size(); ++i)
        if (value->elements[i].kind == Kind::Number)
            out[i] = float(value->elements[i].number);
}

int32_t toInt32(double number)
{
    if (std::isnan(number) || number < -2147483648.0 || number >= 2147483648.0)
        return INT32_MIN;
    return int32_t(std::trunc(number));
}

} // namespace qv::json
