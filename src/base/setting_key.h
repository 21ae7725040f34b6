#pragma once

// A settings key as the code names it: its name, the kind of value its text holds, and its
// default, stated once as the text a new settings file gives it. The typed default is read
// from that text while compiling, so the two cannot differ, and a default that is no value
// of its kind does not compile.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace qv {

enum class SettingKind : uint8_t { Text, YesNo, Whole, Number };

// A key of any kind, as the tables of keys hold it.
struct SettingKey {
    const char* name;
    SettingKind kind;
    std::string_view defaultText;
};

namespace settingdefault {

// A yes/no default is written "true" or "false", as the settings files write it.
consteval bool yesNo(std::string_view text)
{
    if (text != "true" && text != "false")
        throw std::logic_error("a yes/no default is written true or false");
    return text == "true";
}

consteval int64_t whole(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        throw std::logic_error("the default is no whole number");
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw std::logic_error("the default is no whole number");
        number = number * 10 + (c - '0');
    }
    return negative ? -number : number;
}

// Digits with at most one point among them. The digits read as a whole number divided by a
// power of ten: both are exact in a double for the short defaults here, so the one rounding
// of the division gives the double nearest the text, as the run-time reading does.
consteval double number(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int64_t digits = 0;
    double scale = 1;
    bool point = false;
    bool anyDigit = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || digits > (int64_t(1) << 50))
            throw std::logic_error("the default is no short decimal number");
        digits = digits * 10 + (c - '0');
        anyDigit = true;
        if (point)
            scale *= 10;
    }
    if (!anyDigit)
        throw std::logic_error("the default is no short decimal number");
    return (negative ? -double(digits) : double(digits)) / scale;
}

} // namespace settingdefault

template <SettingKind kind>
struct SettingValueOf;
template <>
struct SettingValueOf<SettingKind::Text> {
    using type = std::string_view;
    static consteval type read(std::string_view text) { return text; }
};
template <>
struct SettingValueOf<SettingKind::YesNo> {
    using type = bool;
    static consteval type read(std::string_view text) { return settingdefault::yesNo(text); }
};
template <>
struct SettingValueOf<SettingKind::Whole> {
    using type = int64_t;
    static consteval type read(std::string_view text) { return settingdefault::whole(text); }
};
template <>
struct SettingValueOf<SettingKind::Number> {
    using type = double;
    static consteval type read(std::string_view text) { return settingdefault::number(text); }
};

template <SettingKind kind>
struct TypedSettingKey {
    using Value = typename SettingValueOf<kind>::type;

    const char* name;
    std::string_view defaultText;
    Value fallback; // the default, read from its text

    consteval TypedSettingKey(const char* keyName, std::string_view text)
        : name(keyName), defaultText(text), fallback(SettingValueOf<kind>::read(text))
    {}

    // A key whose default is a value the code already holds (a parameter record's); it has
    // no default text, so it belongs in no table of keys a new file names.
    static consteval TypedSettingKey ofValue(const char* keyName, Value value) { return {ByValue{}, keyName, value}; }

    constexpr operator SettingKey() const { return {name, kind, defaultText}; }

private:
    struct ByValue {};
    consteval TypedSettingKey(ByValue, const char* keyName, Value value) : name(keyName), defaultText(), fallback(value)
    {}
};

using TextKey = TypedSettingKey<SettingKind::Text>;
using YesNoKey = TypedSettingKey<SettingKind::YesNo>;
using WholeKey = TypedSettingKey<SettingKind::Whole>;
using NumberKey = TypedSettingKey<SettingKind::Number>;

} // namespace qv
