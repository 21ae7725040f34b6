// Reading an input recording back. Every line is checked against the layout its kind is
// written in, and the first that does not match refuses the file with a sentence naming it:
// a recording that does not read as written would replay another run and blame the machine
// for the difference. A file whose last line lacks its line feed was cut short.

#include "app/input/input_recorder.h"
#include "base/number_text.h"
#include "platform/file_read.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace qv {

namespace {

constexpr std::size_t cardBytes = 131072;
// A line quoted in a reason is cut to this many characters: a card line runs to 262,155.
constexpr std::size_t quotedLength = 60;

bool isFieldBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The fields of one line, taken in turn.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}

    std::string_view word()
    {
        skipBlanks();
        std::size_t end = 0;
        while (end < rest_.size() && !isFieldBlank(rest_[end]))
            ++end;
        const std::string_view taken = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return taken;
    }

    // The rest of the line after its leading blanks.
    std::string_view remainder()
    {
        skipBlanks();
        return std::exchange(rest_, {});
    }

    bool done()
    {
        skipBlanks();
        return rest_.empty();
    }

    [[nodiscard]] bool decimal(uint64_t& value)
    {
        const std::string_view text = word();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

    // Exactly `digits` hexadecimal digits, in either case.
    [[nodiscard]] bool hex(std::size_t digits, uint64_t& value)
    {
        const std::string_view text = word();
        if (text.size() != digits)
            return false;
        value = 0;
        for (char c : text) {
            const int digit = hexDigitValue(c);
            if (digit < 0)
                return false;
            value = value << 4 | uint64_t(digit);
        }
        return true;
    }

    // Seconds as written: decimal digits with an optional fraction.
    [[nodiscard]] bool seconds(double& value)
    {
        const std::string_view text = word();
        const std::size_t point = text.find('.');
        const auto allDigits = [](std::string_view digits) {
            return !digits.empty() &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!allDigits(text.substr(0, point)) ||
            (point != std::string_view::npos && !allDigits(text.substr(point + 1))))
            return false;
        return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
    }

private:
    void skipBlanks()
    {
        while (!rest_.empty() && isFieldBlank(rest_.front()))
            rest_.remove_prefix(1);
    }

    std::string_view rest_;
};

// What the header has said so far.
struct HeaderSeen {
    bool formatRead = false;
    bool cardSaid = false;
};

// A file that does not read leaves nothing of itself behind.
void forgetRecording(InputRecorder& into)
{
    into.recordedHost.clear();
    into.recordedProgressive = -1;
    into.recordedAnalog = -1;
    into.recordedCard.clear();
    into.recordedPads.clear();
    into.recordedFingerprints.clear();
    into.recordedMarks.clear();
    into.recordedAsks.clear();
    into.endFrame = 0;
}

// The layout each kind of line is written in, for the reason that refuses one.
struct LineLayout {
    const char* kind;
    const char* layout;
};

constexpr LineLayout layouts[] = {
    {"quav-input", "'quav-input VERSION', the version a number"},
    {"host", "'host NAME', the host's build name in one word"},
    {"progressive", "'progressive N', N 1, 0 or -1"},
    {"analog", "'analog N', N 1, 0 or -1"},
    {"trace_from", "'trace_from FRAME', the frame in decimal"},
    {"card_image", "'card_image none' or the card's 131072 bytes as 262144 hexadecimal digits"},
    {"f",
     "'f FRAME BUTTONS A0 A1 A2 A3', the frame in decimal, the buttons in 4 hexadecimal digits and each axis in 2"},
    {"h", "'h FRAME HASH', the frame in decimal and the hash in 16 hexadecimal digits"},
    {"t", "'t FRAME SECONDS', the frame and the seconds in decimal"},
    {"m", "'m FRAME SECONDS NOTE', the frame and the seconds in decimal, then the note"},
    {"ask", "'ask FRAME NAME WORD', the frame in decimal, then the name and the word"},
    {"end", "'end FRAME', the frame in decimal"},
};

const LineLayout* layoutOf(std::string_view kind)
{
    for (const LineLayout& layout : layouts)
        if (kind == layout.kind)
            return &layout;
    return nullptr;
}

// Header and free-text lines the replay does not use: any text reads.
bool isFreeText(std::string_view kind)
{
    return kind == "exe" || kind == "exe_copy" || kind == "disc";
}

std::string quoted(std::string_view line)
{
    if (line.size() <= quotedLength)
        return "'" + std::string(line) + "'";
    return "'" + std::string(line.substr(0, quotedLength)) + "...'";
}

bool readState(Fields& fields, int32_t& value)
{
    const std::string_view word = fields.word();
    if (word != "1" && word != "0" && word != "-1")
        return false;
    value = word == "-1" ? -1 : word[0] - '0';
    return fields.done();
}

// The card line's word; the reason when it does not read.
bool readCard(std::string_view word, InputRecorder& into, HeaderSeen& seen, std::string& why)
{
    if (word == "none") {
        into.recordedCard.clear();
        seen.cardSaid = true;
        return true;
    }
    if (word.size() != cardBytes * 2) {
        why = "it holds " + std::to_string(word.size()) + " characters where a card takes " +
              std::to_string(cardBytes * 2) + " hexadecimal digits or the word none";
        return false;
    }
    std::vector<uint8_t> card(cardBytes);
    for (std::size_t i = 0; i < cardBytes; ++i) {
        const int high = hexDigitValue(word[2 * i]);
        const int low = hexDigitValue(word[2 * i + 1]);
        if (high < 0 || low < 0) {
            why = "the card's byte " + std::to_string(i) + " is " + quoted(word.substr(2 * i, 2)) +
                  ", not two hexadecimal digits";
            return false;
        }
        card[i] = uint8_t(high << 4 | low);
    }
    into.recordedCard = std::move(card);
    seen.cardSaid = true;
    return true;
}

// One line of a known kind, taken into the recording; false when it does not read as
// written. `why` is filled only when more can be said than the kind's layout.
bool readLine(std::string_view kind, Fields& fields, InputRecorder& into, HeaderSeen& seen, std::string& why)
{
    if (kind == "quav-input") {
        uint64_t version = 0;
        if (!fields.decimal(version) || !fields.done())
            return false;
        seen.formatRead = version == 2;
        return true;
    }
    if (kind == "host") {
        into.recordedHost = std::string(fields.word());
        return !into.recordedHost.empty() && fields.done();
    }
    if (kind == "progressive")
        return readState(fields, into.recordedProgressive);
    if (kind == "analog")
        return readState(fields, into.recordedAnalog);
    if (kind == "trace_from") {
        uint64_t frame = 0;
        return fields.decimal(frame) && fields.done();
    }
    if (kind == "card_image") {
        const std::string_view word = fields.word();
        return fields.done() && readCard(word, into, seen, why);
    }
    if (kind == "f") {
        PadRecord record;
        uint64_t buttons = 0;
        uint64_t axes[4] = {};
        if (!fields.decimal(record.frame) || !fields.hex(4, buttons))
            return false;
        for (uint64_t& axis : axes)
            if (!fields.hex(2, axis))
                return false;
        if (!fields.done())
            return false;
        record.pad.buttons = uint16_t(buttons);
        for (int i = 0; i < 4; ++i)
            record.pad.axes[i] = uint8_t(axes[i]);
        into.recordedPads.push_back(record);
        return true;
    }
    if (kind == "h") {
        FrameHash hash;
        if (!fields.decimal(hash.frame) || !fields.hex(16, hash.hash) || !fields.done())
            return false;
        into.recordedFingerprints.push_back(hash);
        return true;
    }
    if (kind == "t") {
        uint64_t frame = 0;
        double seconds = 0.0;
        return fields.decimal(frame) && fields.seconds(seconds) && fields.done();
    }
    if (kind == "m") {
        InputMark mark;
        if (!fields.decimal(mark.frame) || !fields.seconds(mark.seconds))
            return false;
        mark.note = std::string(fields.remainder());
        into.recordedMarks.push_back(std::move(mark));
        return true;
    }
    if (kind == "ask") {
        InputAsk ask;
        if (!fields.decimal(ask.frame))
            return false;
        ask.name = std::string(fields.word());
        ask.word = std::string(fields.word());
        if (ask.word.empty() || !fields.done())
            return false;
        into.recordedAsks.push_back(std::move(ask));
        return true;
    }
    return fields.decimal(into.endFrame) && fields.done();
}

// Every line of a recording into the replay half; false with the reason at the first that
// does not read.
bool readLines(InputRecorder& into, const std::string& text, const std::string& path, std::string& reason)
{
    const std::string notThisFormat = path + " is not an input recording this build reads (quav-input 2)";
    if (!text.empty() && text.back() != '\n') {
        const std::size_t lastFeed = text.rfind('\n');
        const std::size_t start = lastFeed == std::string::npos ? 0 : lastFeed + 1;
        const auto number = std::count(text.begin(), text.end(), '\n') + 1;
        reason = path + " is cut short: its last line, line " + std::to_string(number) + " (" +
                 quoted(std::string_view(text).substr(start)) +
                 "), ends without its line feed; the recording was not written out whole";
        return false;
    }
    HeaderSeen seen;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, feed - start);
        start = feed + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        Fields fields(line);
        const std::string_view kind = fields.word();
        const LineLayout* layout = layoutOf(kind);
        std::string why;
        if (layout && readLine(kind, fields, into, seen, why)) {
            if (kind == "quav-input" && !seen.formatRead) {
                reason = notThisFormat;
                return false;
            }
            continue;
        }
        if (layout == nullptr && isFreeText(kind))
            continue;
        // A file that never said it is a recording is not taken for a broken one.
        if (!seen.formatRead)
            reason = notThisFormat;
        else if (!layout)
            reason = path + ": line " + std::to_string(number) + " " + quoted(line) +
                     " is not a line an input recording holds";
        else
            reason = path + ": line " + std::to_string(number) + " " + quoted(line) +
                     " does not match the layout of its kind: " + (why.empty() ? layout->layout : why);
        return false;
    }
    if (!seen.formatRead) {
        reason = notThisFormat;
        return false;
    }
    if (!seen.cardSaid) {
        reason = path + " does not say what card the run started with";
        return false;
    }
    return true;
}

} // namespace

bool InputRecorder::readRecording(const std::string& path, std::string& reason)
{
    const std::string resolved = replayPathFor(path);
    // A line a frame with its hash: some hours of play, far under this.
    constexpr plat::FileCap recordingCap{"an input recording", 512ull << 20};
    std::string text;
    if (!plat::readWholeFile(resolved, recordingCap, text, reason)) {
        if (plat::nothingAt(resolved))
            reason = "cannot read " + resolved;
        return false;
    }
    return readRecordingText(text, resolved, reason);
}

bool InputRecorder::readRecordingText(const std::string& text, const std::string& path, std::string& reason)
{
    forgetRecording(*this);
    if (!readLines(*this, text, path, reason)) {
        forgetRecording(*this);
        return false;
    }
    std::stable_sort(recordedAsks.begin(), recordedAsks.end(),
                     [](const InputAsk& a, const InputAsk& b) { return a.frame < b.frame; });
    if (endFrame == 0 && !recordedFingerprints.empty())
        endFrame = recordedFingerprints.back().frame;
    if (endFrame == 0 && !recordedPads.empty())
        endFrame = recordedPads.back().frame;
    replayPath = path;
    replaying = true;
    return true;
}

} // namespace qv
