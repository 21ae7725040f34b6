#pragma once
#include <string>

namespace qv {

// Adds a note to a status message after "; ", while the message is under 600 characters;
// the note goes in whole, and once the message has reached 600 later notes are dropped.
void appendNote(std::string& message, const std::string& note);

} // namespace qv
