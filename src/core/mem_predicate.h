#pragma once
// A memory condition: terms over the console's main RAM joined by "&&", each a word,
// halfword or byte (at a fixed address or through pointers in RAM), optionally masked,
// compared with "==", "!=" or "in". Parsed once from a profile line, evaluated once a frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class MemPredicate {
public:
    // A read of RAM, made by the parse and never changed after it, so copies share it.
    struct Value {
        uint8_t width = 4;
        std::shared_ptr<const Value> inner;
        // The address, or with an inner value what is added to its result.
        int64_t constant = 0;

        // False for a null pointer in a chain, an address outside main RAM or a
        // misaligned one.
        bool read(const uint8_t* ram, uint32_t& out) const;
    };
    struct Term {
        std::shared_ptr<const Value> value;
        uint64_t mask = ~uint64_t(0);
        std::vector<int64_t> numbers;
        bool negate = false;
    };

    // Replaces the whole condition; on failure it is left empty and never holds.
    [[nodiscard]] bool parse(const std::string& source, std::string& reason);
    // Whether every term holds on the 2 MiB of RAM; false for no RAM or no terms.
    bool holds(const uint8_t* ram) const;
    bool empty() const { return terms.empty(); }

    std::string text;
    std::vector<Term> terms;

private:
    [[nodiscard]] bool tokenize(std::string& reason);
    [[nodiscard]] bool readTerm(Term& term, std::string& reason);
    [[nodiscard]] bool readValue(std::shared_ptr<const Value>& value, std::string& reason);
    [[nodiscard]] bool readNumber(int64_t& out, std::string& reason);
    const std::string& peek() const;
    std::string take();

    std::vector<std::string> tokens;
    std::size_t next = 0;
};

} // namespace qv
