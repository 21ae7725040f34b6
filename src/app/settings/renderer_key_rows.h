#pragma once

// The renderer's keys as rows of data: each row names a key, its place in the reading
// order, how its text is read, its default and bounds, and the member of the options it
// sets. The keys of the picture, the ground, the water and the costlier features are in
// four tables; the reading merges them by place.

#include "app/settings/renderer_setting_keys.h"
#include "app/settings/renderer_words.h"
#include "app/settings/settings_keys.h"
#include "world/render_settings/renderer_options.h"

#include <array>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

namespace qv {

class GraphicsSettings;

// What one reading has at hand besides the rows.
struct KeyReading {
    const GraphicsSettings& settings;
    RendererOptions& options;
    uint32_t fitHeight;
    uint32_t consoleHeight;
    uint32_t deviceMaxMsaa;
    std::string* message;
    bool rayTracing = true; // renderer.ray_tracing, once it has been read
};

enum class KeyRead : uint8_t {
    numberUpTo,    // getNumberUpTo, noting a bad value
    bounded,       // readBounded, noting a bad value
    yesNoNoting,   // getBoolNotingBad
    yesNo,         // getBool
    whole,         // getInt
    number,        // getFloat
    numberOrAuto,  // getNumberOrAuto; the bounds hold only for a result above 0
    leadingWhole,  // the whole number the text begins with
    leadingNumber, // the number the text begins with
    words,         // the text's word through a word table or a mode's parser
    predicate,     // the text through a test such as isOnWord
    own,           // the row's own reading
};

enum class Rounding : uint8_t { none, nearest, truncate };
enum class DefaultBy : uint8_t { fixed, waterQuality, seaState };

using StoreValue = void (*)(RendererOptions&, double);

template <typename T>
constexpr T fromNumber(double value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return T(value);
}

// Stores into a member of the options, or into a member of one of its records.
template <auto member>
void to(RendererOptions& options, double value)
{
    auto& field = options.*member;
    field = fromNumber<std::remove_reference_t<decltype(field)>>(value);
}

template <auto record, auto member>
void in(RendererOptions& options, double value)
{
    auto& field = (options.*record).*member;
    field = fromNumber<std::remove_reference_t<decltype(field)>>(value);
}

struct KeyRow {
    int place;
    const char* key;
    KeyRead read;
    StoreValue store = nullptr;
    double fallback = 0;
    double maximum = 0; // the read's own maximum (numberUpTo, bounded)
    std::string_view fallbackText{};
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    Rounding rounding = Rounding::none;
    DefaultBy defaultBy = DefaultBy::fixed;
    std::array<float, 4> presets{};
    bool zeroGivesFallback = false; // after the bounds, 0 gives zeroFallback
    double zeroFallback = 0;
    bool needsRayTracing = false; // not read, and false, while ray tracing is off
    bool notesOtherWords = false;
    const WordTable* table = nullptr;
    uint8_t (*parse)(std::string_view, bool*) = nullptr;
    bool (*predicate)(std::string_view) = nullptr;
    StoreValue storeKnown = nullptr;
    void (*readOwn)(KeyReading&) = nullptr;

    constexpr KeyRow atLeast(double bound) const
    {
        KeyRow row = *this;
        row.low = bound;
        return row;
    }
    constexpr KeyRow within(double lowest, double highest) const
    {
        KeyRow row = *this;
        row.low = lowest;
        row.high = highest;
        return row;
    }
    constexpr KeyRow rounded(Rounding how) const
    {
        KeyRow row = *this;
        row.rounding = how;
        return row;
    }
    constexpr KeyRow byWaterQuality(float low, float medium, float most) const
    {
        KeyRow row = *this;
        row.defaultBy = DefaultBy::waterQuality;
        row.presets = {low, medium, most, most};
        return row;
    }
    constexpr KeyRow bySeaState(float calm, float moderate, float rough, float storm) const
    {
        KeyRow row = *this;
        row.defaultBy = DefaultBy::seaState;
        row.presets = {calm, moderate, rough, storm};
        return row;
    }
    constexpr KeyRow zeroGives(double value) const
    {
        KeyRow row = *this;
        row.zeroGivesFallback = true;
        row.zeroFallback = value;
        return row;
    }
    constexpr KeyRow whenRayTracing() const
    {
        KeyRow row = *this;
        row.needsRayTracing = true;
        return row;
    }
    constexpr KeyRow notingOthers() const
    {
        KeyRow row = *this;
        row.notesOtherWords = true;
        return row;
    }
    constexpr KeyRow known(StoreValue into) const
    {
        KeyRow row = *this;
        row.storeKnown = into;
        return row;
    }
};

// Row makers, one for each way of reading; each takes its key's name and default from the key.
constexpr KeyRow upTo(int place, const NumberKey& key, StoreValue store, double maximum)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::numberUpTo,
            .store = store,
            .fallback = key.fallback,
            .maximum = maximum};
}
constexpr KeyRow bounded(int place, const NumberKey& key, StoreValue store, double maximum)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::bounded,
            .store = store,
            .fallback = key.fallback,
            .maximum = maximum};
}
constexpr KeyRow noting(int place, const YesNoKey& key, StoreValue store)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::yesNoNoting,
            .store = store,
            .fallback = key.fallback ? 1.0 : 0.0};
}
constexpr KeyRow yesNo(int place, const YesNoKey& key, StoreValue store)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::yesNo,
            .store = store,
            .fallback = key.fallback ? 1.0 : 0.0};
}
constexpr KeyRow whole(int place, const WholeKey& key, StoreValue store)
{
    return {.place = place, .key = key.name, .read = KeyRead::whole, .store = store, .fallback = double(key.fallback)};
}
constexpr KeyRow number(int place, const NumberKey& key, StoreValue store)
{
    return {.place = place, .key = key.name, .read = KeyRead::number, .store = store, .fallback = key.fallback};
}
// A number read from a key whose default is a word: that word, as any text that is no
// number, gives `otherwise`.
constexpr KeyRow numberOr(int place, const TextKey& key, StoreValue store, double otherwise)
{
    return {.place = place, .key = key.name, .read = KeyRead::number, .store = store, .fallback = otherwise};
}
constexpr KeyRow numberOrAuto(int place, const TextKey& key, StoreValue store)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::numberOrAuto,
            .store = store,
            .fallbackText = key.defaultText};
}
constexpr KeyRow leadingWhole(int place, const TextKey& key, StoreValue store)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::leadingWhole,
            .store = store,
            .fallbackText = key.defaultText};
}
constexpr KeyRow leadingNumber(int place, const TextKey& key, StoreValue store)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::leadingNumber,
            .store = store,
            .fallbackText = key.defaultText};
}
constexpr KeyRow words(int place, const TextKey& key, StoreValue store, const WordTable& table)
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::words,
            .store = store,
            .fallbackText = key.defaultText,
            .table = &table};
}
constexpr KeyRow mode(int place, const TextKey& key, StoreValue store, uint8_t (*parse)(std::string_view, bool*))
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::words,
            .store = store,
            .fallbackText = key.defaultText,
            .parse = parse};
}
constexpr KeyRow matches(int place, const TextKey& key, StoreValue store, bool (*predicate)(std::string_view))
{
    return {.place = place,
            .key = key.name,
            .read = KeyRead::predicate,
            .store = store,
            .fallbackText = key.defaultText,
            .predicate = predicate};
}
// The row's reader reads its key itself, through the typed key.
constexpr KeyRow own(int place, const SettingKey& key, void (*readOwn)(KeyReading&))
{
    return {.place = place, .key = key.name, .read = KeyRead::own, .readOwn = readOwn};
}

// The four tables.
std::span<const KeyRow> pictureKeyRows();
std::span<const KeyRow> groundKeyRows();
std::span<const KeyRow> waterKeyRows();
std::span<const KeyRow> tracingKeyRows();

} // namespace qv

namespace qv {

// Word tables several keys share: true for exactly "on", true unless exactly "off", and
// true for exactly "off".
inline constexpr std::array onWordList{WordCode{"on", 1}};
inline constexpr std::array offWordList{WordCode{"off", 0}};
inline constexpr std::array offFlagWordList{WordCode{"off", 1}};
inline constexpr WordTable trueForOn{onWordList, 0, false};
inline constexpr WordTable trueUnlessOff{offWordList, 1, false};
inline constexpr WordTable trueForOff{offFlagWordList, 0, false};

} // namespace qv
