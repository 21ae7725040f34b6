#pragma once

// The host's one store of settings: every key of the settings files as text, with typed
// reads, where each value came from, the notes of the last reading, the mode in force and
// the holds that the backend in force and the current run put over the files.

#include "base/setting_key.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv {

struct BackendHoldRow;
struct ModeKeyRow;

enum class SettingSource : uint8_t {
    Default = 0,
    MainFile = 1,
    ModeFile = 2,
    InMemory = 3,
    FixedByMode = 4,
    ModeStyle = 5,
    ModeDefault = 6,
    HeldAtModern = 7,
    HeldByBackend = 8,
    RayTracingFile = 9,
    HudHeld = 10,
};

enum class ModeFileMade : uint8_t { Made, NothingToMake, Failed };

class GraphicsSettings {
public:
    std::string path;
    std::map<std::string, std::string> values;
    std::set<std::string> named;
    std::map<std::string, SettingSource> sources;
    std::map<std::string, std::string> fileValues;
    std::vector<std::string> notes; // the first keptNotes, then one line counting the rest
    uint32_t notesLeftOut = 0;
    std::string modeInForce;
    std::string modeFile;
    std::string rayTracingFile;
    std::string fileMode;
    std::string heldMode;
    std::string heldHud;
    std::string fileHud;
    std::string heldBackMode;
    std::string heldBackDrawn;
    std::string heldBackReason;
    std::string askedMode;
    std::string askedReason;
    std::string backendName;
    std::set<std::string> backendCaps;
    bool advancedCapable = true;
    bool advancedAsked = false;
    std::set<uint32_t> heldRows;
    std::map<std::string, uint32_t> heldKeys;
    std::set<std::string> capsSeen;
    std::string configFolder;
    // Called with every settings file the store has just made (copied or written); a
    // non-empty answer becomes a note. Empty unless the host installs it.
    std::function<std::string(const std::string&)> onCopied;
    bool createdFromConfig = false;
    bool makesNoFiles = false;
    bool modeFileCreated = false;
    std::vector<std::string> keyOrder;
    int32_t malformedLines = 0;
    bool loaded = false;

    // Typed reads: an absent key, or text that does not wholly parse, gives the default.
    std::string getString(const std::string& key, const std::string& fallback) const;
    bool getBool(const std::string& key, bool fallback) const;
    bool isBoolWord(const std::string& key) const;
    // The typed keys' reads, with the key's default.
    std::string getString(const TextKey& key) const;
    bool getBool(const YesNoKey& key) const;
    int32_t getInt(const WholeKey& key) const;
    // As getBool; a present key that is no yes/no word is appended to the list (", " between).
    bool getBoolNotingBad(const char* key, bool fallback, std::string* badKeys) const;
    bool getBoolNotingBad(const YesNoKey& key, std::string* badKeys) const;
    float getNumberUpTo(const NumberKey& key, float maximum, std::string* badKeys) const;
    int32_t getInt(const std::string& key, int32_t fallback) const;
    float getFloat(const std::string& key, float fallback) const;
    // A number from 0 up to the maximum (larger ones give the maximum); a value that is not
    // one is appended to the list. An empty value gives the default without a mention.
    float getNumberUpTo(const char* key, float fallback, float maximum, std::string* badKeys) const;
    // A number of at least 0, or -1 for an automatic word (absent is "auto") or a bad value.
    double getNumberOrAuto(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    bool isAdvanced() const;
    bool hasCapability(const char* capability) const;
    std::string advancedRefusal() const;

    void set(const std::string& key, const std::string& value, SettingSource source);
    // A note of the reading; past the first few only their count is kept, so a file of
    // millions of bad lines cannot fill memory with notes.
    static constexpr size_t keptNotes = 32;
    void addNote(std::string note);

    // Reads this store's main file again into `out` with the given mode held, making no
    // file; true only when that mode's file (or preset) came into force.
    bool readWithMode(const std::string& mode, GraphicsSettings& out) const;

    // Reading the files in their layers; the main file is made when it cannot be read.
    [[nodiscard]] bool load(const std::string& mainPath, std::string& reason, bool* created = nullptr);
    bool read(const std::string& mainPath, std::string* reason);
    // One file's lines into the store; false, with the reason when asked, when the file is
    // missing, no regular file, larger than a settings file may be or unreadable.
    bool readFile(const std::string& filePath, SettingSource role, std::string* reason = nullptr);
    void readRayTracingFile();
    void readModeFile();

    // The mode in force and the holds over the values read.
    std::string modeWord() const;
    bool modeHeldBack(const std::string& word, std::string* drawnInstead, std::string* reason) const;
    void holdAdvancedStyles();
    void holdForBackend();
    void holdHud();
    bool holdRowApplies(const BackendHoldRow& row) const;
    bool backendHoldsChanged() const;
    bool needsRereading() const;

    // Making missing settings files.
    [[nodiscard]] bool makeMainFile(const std::string& mainPath, std::string& reason);
    // NothingToMake: the mode has neither a preset nor a config copy; Failed sets the reason.
    ModeFileMade makeModeFile(const std::string& modePath, const std::string& mode, std::string& reason);
    std::string configCopyOf(const std::string& filePath) const;
    void fileMade(const std::string& filePath);

    // Changes while the title runs: a value set in memory, and the held mode and HUD words.
    // setInMemory refuses (false) a key the mode in force fixes.
    bool setInMemory(const std::string& key, const std::string& value);
    const ModeKeyRow* fixedRow(const std::string& key) const;
    std::string fixedNote(const std::string& key) const;
    bool takeModeWord(const std::string& word, std::string* usage);
    bool takeHudWord(const std::string& word, std::string* usage);
    std::string hudInForce() const;
    std::string describeModes() const;
    std::string describeHud() const;

    // Plain-text descriptions of the store.
    std::string describeFiles() const;
    std::string keySource(const std::string& key) const;
    std::vector<std::string> unreadKeys() const;
    std::string describeKeys() const;
    // Where the value in force came from; Default for a key no file, preset or command gave.
    SettingSource sourceOf(const std::string& key) const;
};

// The current name of a key an older build used, else the key itself.
std::string canonicalKey(const std::string& key);

// Reads the settings files again into a scratch store that carries over the run's members,
// and moves it into `inForce` only when the reading succeeded.
[[nodiscard]] bool rereadSettings(GraphicsSettings& inForce, std::string& reason);

// The start-up line of a reading, without a line end: "settings <files>: <what was made><count>
// keys<malformed>"; mainFileMade is the created flag of `load`.
std::string settingsSummary(const GraphicsSettings& settings, bool mainFileMade);

} // namespace qv
