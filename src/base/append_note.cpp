#include "base/append_note.h"

namespace qv {

namespace {

constexpr size_t kNotesLimit = 600;

} // namespace

void appendNote(std::string& message, const std::string& note)
{
    if (message.size() >= kNotesLimit)
        return;
    if (!message.empty())
        message += "; ";
    message += note;
}

} // namespace qv
