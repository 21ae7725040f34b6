#include "app/settings/renderer_settings.h"

#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_key_rows.h"
#include "app/settings/renderer_setting_keys.h"
#include "app/settings/settings_keys.h"
#include "base/ascii_case.h"
#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

constexpr const char* budgetClamp = "clamped to fit the scene target budget";
constexpr const char* overBudget = "over the scene target budget even at one sample and the console's scale";

void appendBadKey(std::string& badKeys, const char* key)
{
    if (!badKeys.empty())
        badKeys += ", ";
    badKeys += key;
}

// Every row of the four tables in reading order; rows of one place keep their table order.
const std::vector<const KeyRow*>& rowsInReadingOrder()
{
    static const std::vector<const KeyRow*> ordered = [] {
        std::vector<const KeyRow*> rows;
        for (std::span<const KeyRow> table : {pictureKeyRows(), groundKeyRows(), waterKeyRows(), tracingKeyRows()})
            for (const KeyRow& row : table)
                rows.push_back(&row);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const KeyRow* a, const KeyRow* b) { return a->place < b->place; });
        return rows;
    }();
    return ordered;
}

double fallbackOf(const KeyRow& row, const RendererOptions& options)
{
    switch (row.defaultBy) {
    case DefaultBy::waterQuality: return row.presets[std::min(size_t(options.waterQuality), size_t(2))];
    case DefaultBy::seaState: return row.presets[std::min(size_t(options.seaState), size_t(3))];
    case DefaultBy::fixed: break;
    }
    return row.fallback;
}

// The row's value as read, before its bounds; false when the row has stored everything itself.
bool readValue(KeyReading& reading, const KeyRow& row, double& value)
{
    const GraphicsSettings& settings = reading.settings;
    RendererOptions& options = reading.options;
    const double fallback = fallbackOf(row, options);
    switch (row.read) {
    case KeyRead::numberUpTo:
        value = settings.getNumberUpTo(row.key, float(fallback), float(row.maximum), &options.badKeys);
        return true;
    case KeyRead::bounded:
        value = readBounded(settings, row.key, float(fallback), float(row.maximum), options.badKeys);
        return true;
    case KeyRead::yesNoNoting: value = settings.getBoolNotingBad(row.key, fallback != 0, &options.badKeys); return true;
    case KeyRead::yesNo: value = settings.getBool(row.key, fallback != 0); return true;
    case KeyRead::whole: value = settings.getInt(row.key, int32_t(fallback)); return true;
    case KeyRead::number: value = settings.getFloat(row.key, float(fallback)); return true;
    case KeyRead::numberOrAuto:
        value = settings.getNumberOrAuto(row.key);
        if (value > 0)
            value = std::clamp(value, row.low, row.high);
        row.store(options, value);
        return false;
    case KeyRead::leadingWhole:
        value = clampToInt32(
            std::strtoll(settings.getString(row.key, std::string(row.fallbackText)).c_str(), nullptr, 10));
        return true;
    case KeyRead::leadingNumber:
        value = std::strtod(settings.getString(row.key, std::string(row.fallbackText)).c_str(), nullptr);
        return true;
    case KeyRead::words: {
        const std::string text = settings.getString(row.key, std::string(row.fallbackText));
        bool known = false;
        value = row.parse ? row.parse(text, &known) : lookUpWord(*row.table, text, &known);
        if (row.storeKnown)
            row.storeKnown(options, known);
        if (!known && row.notesOtherWords)
            appendBadKey(options.badKeys, row.key);
        return true;
    }
    case KeyRead::predicate:
        value = row.predicate(settings.getString(row.key, std::string(row.fallbackText)));
        return true;
    case KeyRead::own: row.readOwn(reading); return false;
    }
    return false;
}

void readRow(KeyReading& reading, const KeyRow& row)
{
    if (row.needsRayTracing && !reading.rayTracing) {
        row.store(reading.options, 0);
        return;
    }
    double value = 0;
    if (!readValue(reading, row, value))
        return;
    if (!std::isnan(value))
        value = std::clamp(value, row.low, row.high);
    if (row.rounding == Rounding::nearest)
        value = std::round(value);
    else if (row.rounding == Rounding::truncate)
        value = std::trunc(value);
    if (row.zeroGivesFallback && value == 0)
        value = row.zeroFallback;
    row.store(reading.options, value);
}

void applyClosingRules(RendererOptions& options, std::string* message, uint64_t budgetBytes)
{
    if (options.pathTracing)
        options.msaa = 1;
    while (options.msaa > 1 && options.sceneTargetBytes() > budgetBytes) {
        options.msaa /= 2;
        if (message)
            *message = budgetClamp;
    }
    while (options.internalScale > 1 && options.sceneTargetBytes() > budgetBytes) {
        --options.internalScale;
        if (message)
            *message = budgetClamp;
    }
    if (message && options.sceneTargetBytes() > budgetBytes)
        *message = overBudget;
}

} // namespace

RendererOptions readRendererSettings(const GraphicsSettings* settings, uint32_t fitHeight, uint32_t consoleHeight,
                                     uint32_t deviceMaxMsaa, std::string* message, uint64_t budgetBytes,
                                     uint32_t outputWidth, uint32_t outputHeight)
{
    RendererOptions options;
    options.outputWidth = outputWidth;
    options.outputHeight = outputHeight;
    if (message)
        message->clear();
    if (settings) {
        KeyReading reading{*settings, options, fitHeight, std::max(consoleHeight, 1u), deviceMaxMsaa, message};
        for (const KeyRow* row : rowsInReadingOrder())
            readRow(reading, *row);
        // A device that draws on the CPU takes a default of its own for a key no file or command
        // names (the table's defaults stand in the store for every key the files leave out).
        const auto named = [settings](const char* key) { return settings->sourceOf(key) != SettingSource::Default; };
        options.cascadesAsked = named(setting::modernWaterCascades.name);
        options.treeReachAsked = named(setting::modernTerrainTreeReach.name);
        options.hudSamplesAsked = named(setting::modernHudSamples.name);
    }
    applyClosingRules(options, message, budgetBytes);
    return options;
}

bool isRendererKey(std::string_view key)
{
    for (const KeyRow* row : rowsInReadingOrder())
        if (key == row->key)
            return true;
    return false;
}

float readBounded(const GraphicsSettings& settings, const char* key, float fallback, float maximum,
                  std::string& badKeys)
{
    return std::clamp(settings.getNumberUpTo(key, fallback, maximum, &badKeys), 0.0f, maximum);
}

bool wantsRayReconstruction(const GraphicsSettings* settings)
{
    if (!settings)
        return false;
    if (!settings->getBool(setting::rendererRayTracing) || !settings->getBool(setting::rendererDlssRr))
        return false;
    for (const YesNoKey& traced :
         {setting::rendererRtShadows, setting::rendererRtAo, setting::rendererRtReflections, setting::rendererRtGi})
        if (settings->getBool(traced))
            return true;
    return settings->isAdvanced() && settings->getBool(setting::rendererPathTracing);
}

bool upscalerWantsDlss(const GraphicsSettings* settings)
{
    return settings && (settings->getString(setting::rendererUpscaler) == "dlss" || wantsRayReconstruction(settings));
}

int32_t readReflexSetting(const GraphicsSettings* settings, bool* known)
{
    constexpr std::array reflexWords{WordCode{"off", 0}, WordCode{"on", 1}, WordCode{"boost", 2}};
    const std::string text = settings ? settings->getString(setting::rendererReflex)
                                      : std::string(setting::rendererReflex.defaultText);
    return lookUpWord(WordTable{reflexWords, 0, false}, text, known);
}

float clampRenderScale(float scale)
{
    return std::clamp(scale, 1.0f / 3.0f, 1.0f);
}

uint32_t parsePartList(std::string_view text, PartGroup group, std::string& unmatched)
{
    const std::string lowered = toLower(text);
    uint32_t parts = 0;
    size_t begin = 0;
    while (begin <= lowered.size()) {
        const size_t end = std::min(lowered.find_first_of(", \t+", begin), lowered.size());
        const std::string piece = lowered.substr(begin, end - begin);
        begin = end + 1;
        if (piece.empty())
            continue;
        uint8_t id = 0;
        if (piece == "all" || piece == "every") {
            parts |= partMaskOfGroup(group);
        } else if (partFromName(piece, group, id)) {
            parts |= 1u << (id & 31);
        } else {
            if (!unmatched.empty())
                unmatched += ", ";
            unmatched += piece;
        }
    }
    return parts != 0 ? parts : partMaskOfGroup(group);
}

void parseTextureFilter(RendererOptions& options, std::string_view text)
{
    const std::string word = toLower(text);
    options.anisotropy = 1;
    options.textureLinear = false;
    options.textureFilterKnown = true;
    if (word.empty() || word == "nearest" || word == "point")
        return;
    if (word == "linear" || word == "bilinear") {
        options.textureLinear = true;
        return;
    }
    if (word.starts_with("aniso") || (word.size() >= 2 && word.back() == 'x')) {
        options.textureLinear = true;
        uint64_t level = 0;
        bool digits = false;
        for (char c : word)
            if (c >= '0' && c <= '9') {
                level = std::min<uint64_t>(level * 10 + uint64_t(c - '0'), 1000);
                digits = true;
            }
        options.anisotropy = digits ? uint32_t(std::clamp<uint64_t>(level, 1, 16)) : 16;
        return;
    }
    options.textureFilterKnown = false;
}

} // namespace qv
