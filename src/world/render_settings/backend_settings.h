#pragma once
// The settings a renderer-side part reads, as their owner keeps them: the owner answers
// with a key's stored text, and the typed reads give the key's default where that is absent
// or, for a yes/no key, no yes/no word.

#include "base/setting_key.h"

#include <optional>
#include <string>

namespace qv {

class BackendSettings {
public:
    virtual ~BackendSettings() = default;
    // The key's text as stored, without a default or a check; none when absent.
    virtual std::optional<std::string> stored(const char* key) const = 0;

    std::string text(const TextKey& key) const;
    bool yesNo(const YesNoKey& key) const;
};

} // namespace qv
