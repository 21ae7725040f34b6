#pragma once
// The settings the Direct3D 11 backend reads by key, as its owner keeps them.

#include <optional>
#include <string>

namespace qv {

class BackendSettings {
public:
    virtual ~BackendSettings() = default;
    // The key's text, or the fallback when the key is absent.
    virtual std::string text(const std::string& key, const std::string& fallback) const = 0;
    // A yes/no word ("true", "on", "yes", "1" and their opposites, any case); the fallback
    // for a missing key or any other word.
    virtual bool yesNo(const std::string& key, bool fallback) const = 0;
    // The key's text as stored, without a default or a check; none when absent.
    virtual std::optional<std::string> stored(const std::string& key) const = 0;
};

} // namespace qv
