#pragma once

// A parsed JSON document: a tree of values, read whole from memory by a strict reader of
// the RFC 8259 grammar. Objects keep every member in document order, duplicates too;
// lookups by name find the first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::json {

enum class Kind : uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct Member;

// Only the field of the value's kind is meaningful; the others stay empty or zero.
struct Value {
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0;
    std::string text; // UTF-8, escapes decoded; may hold zero bytes
    std::vector<Value> elements;
    std::vector<Member> members;
};

struct Member {
    std::string name;
    Value value;
};

// Parses bytes [0, length) as one document of at most 64 MiB, whose tree may take at most
// 256 MiB. On failure out is left a null value and error, when given, receives "JSON: <words>
// at line L, column C" (or why the document is too large); on success it is left untouched.
[[nodiscard]] bool parseDocument(const char* text, size_t length, Value& out, std::string* error);
[[nodiscard]] bool parseText(const std::string& text, Value& out, std::string* error);

// The first member of that name (compared byte for byte), or null when there is none or
// value is not an Object.
const Value* member(const Value& value, const std::string& name);
const Value* memberArray(const Value& value, const std::string& name);
int32_t memberInt(const Value& value, const std::string& name, int32_t fallback);
double memberNumber(const Value& value, const std::string& name, double fallback);
std::string memberText(const Value& value, const std::string& name, const std::string& fallback);
bool memberBool(const Value& value, const std::string& name, bool fallback);

// Elements of an Array, members of an Object, 0 for the other kinds.
size_t count(const Value& value);

// Stores elements 0 .. n-1 that are Numbers into out; other elements, and a value that is
// null or not an Array, leave out as it was.
void readFloats(const Value* value, float* out, size_t n);

// A number used as an index or count: truncated toward zero; outside [-2^31, 2^31) and NaN
// give INT32_MIN.
int32_t toInt32(double number);

} // namespace qv::json
