#include "core/mem_predicate.h"

#include "core/profile_number.h"

#include <cctype>

namespace qv {

namespace {

const std::string noToken;

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Decimal with no leading zero, or 0x and hexadecimal digits; the whole token, within
// a signed 64-bit number.
bool conditionNumber(const std::string& token, int64_t& out)
{
    uint64_t value = 0;
    if (!parseUnsignedNumber(token, 0, uint64_t(INT64_MAX), value))
        return false;
    out = int64_t(value);
    return true;
}

bool isWidthWord(const std::string& token)
{
    return token == "word" || token == "half" || token == "byte";
}

} // namespace

bool MemPredicate::Value::read(const uint8_t* ram, uint32_t& out) const
{
    uint32_t address = uint32_t(uint64_t(constant));
    if (inner) {
        uint32_t pointer = 0;
        if (!inner->read(ram, pointer) || pointer == 0)
            return false;
        address = pointer + address;
    }
    if (address & 0x1FE00000)
        return false;
    if ((address & 0x1FFFFFFF) % width)
        return false;
    const uint32_t offset = address & 0x1FFFFFFF;
    uint32_t result = 0;
    for (uint32_t i = 0; i < width; ++i)
        result |= uint32_t(ram[offset + i]) << (8 * i);
    out = result;
    return true;
}

const std::string& MemPredicate::peek() const
{
    return next < tokens.size() ? tokens[next] : noToken;
}

std::string MemPredicate::take()
{
    return next < tokens.size() ? tokens[next++] : std::string();
}

bool MemPredicate::tokenize(std::string& reason)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++at;
            continue;
        }
        if (isWordChar(c)) {
            std::size_t end = at;
            while (end < text.size() && isWordChar(text[end]))
                ++end;
            tokens.push_back(text.substr(at, end - at));
            at = end;
            continue;
        }
        const char after = at + 1 < text.size() ? text[at + 1] : '\0';
        if ((c == '!' && after == '=') || (c == '=' && after == '=') || (c == '&' && after == '&')) {
            tokens.push_back(text.substr(at, 2));
            at += 2;
            continue;
        }
        if (std::string_view("[]+-,&").find(c) != std::string_view::npos) {
            tokens.push_back(std::string(1, c));
            ++at;
            continue;
        }
        reason = std::string("unexpected '") + c + "' in a memory condition";
        return false;
    }
    return true;
}

bool MemPredicate::readNumber(int64_t& out, std::string& reason)
{
    const std::string token = take();
    if (!conditionNumber(token, out)) {
        reason = "expected a number (decimal, or hexadecimal after 0x), not '" + token + "'";
        return false;
    }
    return true;
}

bool MemPredicate::readValue(std::shared_ptr<const Value>& out, std::string& reason)
{
    const std::string first = take();
    auto value = std::make_shared<Value>();
    if (first == "word")
        value->width = 4;
    else if (first == "half")
        value->width = 2;
    else if (first == "byte")
        value->width = 1;
    else {
        reason = "expected word[...], half[...] or byte[...], not '" + first + "'";
        return false;
    }
    if (take() != "[") {
        reason = "expected [ after " + first;
        return false;
    }
    int64_t base = 0;
    if (isWidthWord(peek())) {
        if (!readValue(value->inner, reason))
            return false;
    } else if (!readNumber(base, reason)) {
        return false;
    }
    int64_t offset = 0;
    if (peek() == "+" || peek() == "-") {
        bool subtract = take() == "-";
        if (!subtract && peek() == "-") {
            take();
            subtract = true;
        }
        if (!readNumber(offset, reason))
            return false;
        if (subtract)
            offset = -offset;
    }
    if (take() != "]") {
        reason = "expected ] to close " + first + "[...]";
        return false;
    }
    // Addresses are taken as 32 bits, so the sum may wrap like the console's own.
    value->constant = value->inner ? offset : int64_t(uint64_t(base) + uint64_t(offset));
    out = std::move(value);
    return true;
}

bool MemPredicate::readTerm(Term& term, std::string& reason)
{
    if (!readValue(term.value, reason))
        return false;
    if (peek() == "&") {
        take();
        int64_t mask = 0;
        if (!readNumber(mask, reason))
            return false;
        term.mask = uint64_t(mask);
    }
    const std::string op = take();
    if (op == "==" || op == "!=") {
        term.negate = op == "!=";
        int64_t number = 0;
        if (!readNumber(number, reason))
            return false;
        term.numbers.push_back(number);
        return true;
    }
    if (op == "in") {
        int64_t number = 0;
        if (!readNumber(number, reason))
            return false;
        term.numbers.push_back(number);
        while (peek() == ",") {
            take();
            if (!readNumber(number, reason))
                return false;
            term.numbers.push_back(number);
        }
        return true;
    }
    reason = "expected ==, != or in after a value, not '" + op + "'";
    return false;
}

bool MemPredicate::parse(const std::string& source, std::string& reason)
{
    text = source;
    terms.clear();
    tokens.clear();
    next = 0;
    if (!tokenize(reason))
        return false;
    std::vector<Term> read;
    for (;;) {
        Term term;
        if (!readTerm(term, reason))
            return false;
        read.push_back(std::move(term));
        if (peek() == "&&") {
            take();
            continue;
        }
        if (next >= tokens.size())
            break;
        reason = "unexpected '" + peek() + "'";
        return false;
    }
    terms = std::move(read);
    return true;
}

bool MemPredicate::holds(const uint8_t* ram) const
{
    if (!ram || terms.empty())
        return false;
    for (const Term& term : terms) {
        uint32_t value = 0;
        if (!term.value->read(ram, value))
            return false;
        const uint32_t masked = value & uint32_t(term.mask);
        bool match = false;
        for (int64_t number : term.numbers)
            if (masked == uint32_t(uint64_t(number)))
                match = true;
        if (match == term.negate)
            return false;
    }
    return true;
}

} // namespace qv
