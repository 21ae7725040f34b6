#include "formats/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>

namespace qv::json {

namespace {

// Deeper values are refused; the recursion of the reader is bounded by this.
constexpr size_t kDeepest = 256;

// A model's document stays far under these. A value takes some hundred bytes however short
// its text ("[]" is two), so the tree is held to a budget of its own, counting each value and
// member twice for the growth of the lists that hold them: a small document of many empty
// arrays cannot take gigabytes.
constexpr size_t kLargestDocument = 64u << 20;
constexpr size_t kMemoryBudget = 256u << 20;

// The state of one reading. Only the first failure is kept.
struct Parser {
    const char* text = nullptr;
    size_t length = 0;
    size_t position = 0;
    size_t memoryUsed = 0;
    std::string error;
    // The first elements and members of the arrays and objects open now, innermost last
    // (see OpenList).
    std::vector<Value> openElements;
    std::vector<Member> openMembers;

    // Takes bytes from the memory budget; false, failing, when it is spent.
    bool charge(size_t bytes)
    {
        memoryUsed += bytes;
        return memoryUsed <= kMemoryBudget || fail("the document needs more memory than one may take (256 MiB)");
    }

    bool atEnd() const { return position >= length; }
    char peek() const { return text[position]; }

    bool fail(const char* words)
    {
        if (!error.empty())
            return false;
        size_t line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < position && i < length; ++i)
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        char formatted[200];
        std::snprintf(formatted, sizeof formatted, "JSON: %s at line %zu, column %zu", words, line,
                      position - lineStart + 1);
        error = formatted;
        return false;
    }

    void skipWhitespace()
    {
        while (!atEnd() && isWhitespace(peek()))
            ++position;
    }

    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool parseValue(Value& out, size_t depth);
    bool parseWord(Value& out);
    bool parseNumber(Value& out);
    bool parseString(std::string& out);
    bool parseEscape(std::string& out);
    bool parseHex4(uint32_t& out);
    bool parseArray(Value& out, size_t depth);
    bool parseObject(Value& out, size_t depth);
};

// Where the items of a list being read go. Most lists are short: their items gather at the
// end of the parser's open items and are moved into a vector of their exact size when the
// list closes, so that the tree's vectors are not grown by steps, each step an allocation.
// A longer list moves its first items into its own vector and grows that from there, so
// that the open items stay few and no large block is taken and given back on every read.
template <class Item>
class OpenList {
public:
    OpenList(std::vector<Item>& open, std::vector<Item>& own) : open_(open), own_(own), base_(open.size()) {}

    void add(Item&& item)
    {
        if (!long_ && open_.size() - base_ == kGathered) {
            moveOver(2 * kGathered);
            long_ = true;
        }
        (long_ ? own_ : open_).push_back(std::move(item));
    }
    void close()
    {
        if (!long_)
            moveOver(open_.size() - base_);
    }

private:
    static constexpr size_t kGathered = 16;

    void moveOver(size_t room)
    {
        own_.reserve(room);
        std::move(open_.begin() + std::ptrdiff_t(base_), open_.end(), std::back_inserter(own_));
        open_.resize(base_);
    }

    std::vector<Item>& open_;
    std::vector<Item>& own_;
    size_t base_;
    bool long_ = false;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendUtf8(std::string& out, uint32_t code)
{
    if (code <= 0x7F) {
        out += char(code);
    } else if (code <= 0x7FF) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code <= 0xFFFF) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Whether a number the conversion found out of range lies above the doubles rather than
// below the smallest: the decimal place of its first significant digit, plus the exponent.
bool overflows(const char* first, const char* last)
{
    const char* p = first;
    if (*p == '-')
        ++p;
    long beforePoint = 0;
    long digits = 0;
    long firstSignificant = -1;
    bool fraction = false;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        if (firstSignificant < 0 && *p != '0')
            firstSignificant = digits;
        ++digits;
        if (!fraction)
            ++beforePoint;
    }
    if (firstSignificant < 0)
        return false;
    long exponent = 0;
    if (p < last) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        for (; p < last; ++p)
            if (exponent < 100000000)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    return beforePoint - firstSignificant + exponent > 0;
}

bool Parser::parseValue(Value& out, size_t depth)
{
    if (depth > kDeepest)
        return fail("nesting deeper than the reader allows");
    if (atEnd())
        return fail("the document ends where a value was expected");
    switch (peek()) {
    case '"': out.kind = Kind::String; return parseString(out.text);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return parseNumber(out);
    case '[': return parseArray(out, depth);
    case '{': return parseObject(out, depth);
    case 'n':
    case 't':
    case 'f': return parseWord(out);
    default: return fail("an unexpected character");
    }
}

bool Parser::parseWord(Value& out)
{
    struct Word {
        std::string_view text;
        Kind kind;
        bool flag;
    };
    static constexpr Word kWords[] = {{"null", Kind::Null, false},
                                      {"true", Kind::Bool, true},
                                      {"false", Kind::Bool, false}};
    for (const Word& word : kWords) {
        if (word.text[0] != peek())
            continue;
        if (length - position < word.text.size() || std::string_view(text + position, word.text.size()) != word.text)
            return fail("an unknown word");
        position += word.text.size();
        out.kind = word.kind;
        out.flag = word.flag;
        return true;
    }
    return fail("an unknown word");
}

// The digits are gathered as the grammar is walked. A number of at most 15 significant
// digits whose decimal exponent lies within 22 of 0 is two doubles held exactly, the digits
// as a whole number and a power of ten, and one correctly rounded multiply or divide gives
// the nearest double: most of a model's numbers are read so, without the general
// conversion, which takes the rest.
bool Parser::parseNumber(Value& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kLargestPower = 22;
    const size_t start = position;
    const bool negative = peek() == '-';
    if (negative)
        ++position;
    if (atEnd() || !isDigit(peek()))
        return fail("a number with no digits");
    uint64_t digits = 0;
    int significant = 0;
    int exponent = 0;
    // Leading zeros are not significant; past 15 digits the whole number is not used.
    const auto take = [&](char c) {
        if (digits != 0 || c != '0') {
            digits = digits * 10 + uint64_t(c - '0');
            ++significant;
        }
    };
    if (peek() == '0') {
        ++position;
    } else {
        while (!atEnd() && isDigit(peek()))
            take(text[position++]);
    }
    if (!atEnd() && peek() == '.') {
        ++position;
        if (atEnd() || !isDigit(peek()))
            return fail("a fraction with no digits");
        while (!atEnd() && isDigit(peek())) {
            take(text[position++]);
            --exponent;
        }
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        ++position;
        const bool down = !atEnd() && peek() == '-';
        if (!atEnd() && (peek() == '+' || peek() == '-'))
            ++position;
        if (atEnd() || !isDigit(peek()))
            return fail("an exponent with no digits");
        int stated = 0;
        while (!atEnd() && isDigit(peek())) {
            if (stated < 100000)
                stated = stated * 10 + (text[position] - '0');
            ++position;
        }
        exponent += down ? -stated : stated;
    }
    if (significant <= 15 && exponent >= -kLargestPower && exponent <= kLargestPower) {
        const double whole = double(digits);
        const double magnitude = exponent < 0 ? whole / kPowers[-exponent] : whole * kPowers[exponent];
        out.kind = Kind::Number;
        out.number = negative ? -magnitude : magnitude;
        return true;
    }
    const char* first = text + start;
    const char* last = text + position;
    double value = 0;
    // from_chars always reads '.' as the point, whatever the locale; it takes no '+' but
    // the grammar above gives none before the digits.
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        if (overflows(first, last))
            return fail("a number too large for a double");
        value = *first == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || std::isinf(value)) {
        return fail("a number too large for a double");
    }
    out.kind = Kind::Number;
    out.number = value;
    return true;
}

bool Parser::parseHex4(uint32_t& out)
{
    if (length - position < 4)
        return fail("a \\u escape is cut short");
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text[position++];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return fail("a \\u escape with a character that is not hexadecimal");
        out = out << 4 | digit;
    }
    return true;
}

bool Parser::parseEscape(std::string& out)
{
    ++position; // the backslash
    if (atEnd())
        return fail("the document ends inside an escape");
    const char letter = text[position++];
    switch (letter) {
    case '"': out += '"'; return true;
    case '/': out += '/'; return true;
    case '\\': out += '\\'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return fail("an unknown escape");
    }
    uint32_t code = 0;
    if (!parseHex4(code))
        return false;
    if (code >= 0xDC00 && code <= 0xDFFF)
        return fail("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (length - position < 2 || text[position] != '\\' || text[position + 1] != 'u')
            return fail("a lone high surrogate");
        position += 2;
        uint32_t low = 0;
        if (!parseHex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail("a high surrogate not followed by a low one");
        code = 0x10000 + (code - 0xD800) * 0x400 + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
}

bool Parser::parseString(std::string& out)
{
    ++position; // the opening quote
    while (!atEnd()) {
        // A run of plain characters is taken at once.
        const size_t run = position;
        while (position < length && text[position] != '"' && text[position] != '\\' && uint8_t(text[position]) >= 0x20)
            ++position;
        out.append(text + run, position - run);
        if (atEnd())
            break;
        const char c = peek();
        if (c == '"') {
            ++position;
            return charge(out.size());
        }
        if (c != '\\') {
            ++position;
            return fail("a control character inside a string");
        }
        if (!parseEscape(out))
            return false;
    }
    return fail("the document ends inside a string");
}

bool Parser::parseArray(Value& out, size_t depth)
{
    out.kind = Kind::Array;
    ++position;
    skipWhitespace();
    if (!atEnd() && peek() == ']') {
        ++position;
        return true;
    }
    OpenList<Value> elements(openElements, out.elements);
    for (;;) {
        skipWhitespace();
        if (!charge(2 * sizeof(Value)))
            return false;
        // Read aside: the open items may move while the element's own are read.
        Value element;
        if (!parseValue(element, depth + 1))
            return false;
        elements.add(std::move(element));
        skipWhitespace();
        if (atEnd())
            return fail("the document ends inside an array");
        const char c = text[position++];
        if (c == ']') {
            elements.close();
            return true;
        }
        if (c != ',') {
            --position;
            return fail("',' or ']' was expected in an array");
        }
    }
}

bool Parser::parseObject(Value& out, size_t depth)
{
    out.kind = Kind::Object;
    ++position;
    skipWhitespace();
    if (!atEnd() && peek() == '}') {
        ++position;
        return true;
    }
    OpenList<Member> members(openMembers, out.members);
    for (;;) {
        skipWhitespace();
        if (atEnd() || peek() != '"')
            return fail("a member name was expected");
        Member member;
        if (!parseString(member.name))
            return false;
        skipWhitespace();
        if (atEnd() || peek() != ':')
            return fail("':' was expected after a member name");
        ++position;
        skipWhitespace();
        if (!charge(2 * sizeof(Member)))
            return false;
        if (!parseValue(member.value, depth + 1))
            return false;
        members.add(std::move(member));
        skipWhitespace();
        if (atEnd())
            return fail("the document ends inside an object");
        const char c = text[position++];
        if (c == '}') {
            members.close();
            return true;
        }
        if (c != ',') {
            --position;
            return fail("',' or '}' was expected in an object");
        }
    }
}

} // namespace

bool parseDocument(const char* text, size_t length, Value& out, std::string* error)
{
    Parser parser;
    parser.text = text;
    parser.length = length;
    out = Value{};
    bool ok = false;
    if (length > kLargestDocument) {
        parser.error = "JSON: the document is larger than one may be (64 MiB)";
    } else {
        try {
            parser.skipWhitespace();
            ok = parser.parseValue(out, 0);
            if (ok) {
                parser.skipWhitespace();
                if (!parser.atEnd())
                    ok = parser.fail("something after the end of the document");
            }
        } catch (const std::bad_alloc&) {
            parser.error = "JSON: there was not memory enough to read the document";
        }
    }
    if (!ok) {
        // A tree cut off part-way is no document, and may be large.
        out = Value{};
        if (error)
            *error = parser.error;
    }
    return ok;
}

bool parseText(const std::string& text, Value& out, std::string* error)
{
    return parseDocument(text.data(), text.size(), out, error);
}

} // namespace qv::json
