#pragma once
// The JSON documents the reader's benchmarks parse, made here.

#include <string>

namespace qv::bench {

// A JSON text of many small objects, like a glTF document's nodes and accessors.
inline const std::string& nodesDocument()
{
    static const std::string text = [] {
        std::string out = "[";
        for (int i = 0; i < 20000; ++i)
            out += std::string(i ? "," : "") + R"({"name":"node )" + std::to_string(i) +
                   R"(","translation":[1.5,-2.25e3,0.125],"children":[1,2,3],"extras":{"lit":true}})";
        return out + "]";
    }();
    return text;
}

// Long arrays of numbers with fractions, like a document's matrices and animation samples.
inline const std::string& numbersDocument()
{
    static const std::string text = [] {
        std::string out = "{\"samples\":[";
        for (int i = 0; i < 2000; ++i) {
            out += i ? ",[" : "[";
            for (int j = 0; j < 16; ++j)
                out += (j ? "," : "") + std::to_string(double(i * 16 + j) * 0.001953125 - 7.25);
            out += "]";
        }
        return out + "]}";
    }();
    return text;
}

} // namespace qv::bench
