// Bake files: the field reader over a file, taking fields of every kind until one fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input_file.h"
#include "world/bake/bake_reader.h"

namespace {

struct Record {
    std::string name;
    std::vector<float> points;
    uint8_t kind = 0;
};

void readRecord(qv::BakeReader& in, Record& record)
{
    in.readString(record.name);
    in.readVector(record.points);
    in.read(record.kind);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("input.bin", data, size);
    qv::BakeReader reader;
    std::FILE* file = nullptr;
    if (!qv::openBakeFile(path, reader, file))
        return 0;
    while (reader.good() && reader.bytesLeft() > 0) {
        uint32_t word = 0;
        double number = 0;
        bool flag = false;
        std::string text;
        std::vector<uint16_t> samples;
        std::vector<Record> records;
        reader.read(word);
        reader.readBool(flag);
        reader.readString(text);
        reader.readVector(samples);
        reader.readRecords(records, 4 + 4 + 1, readRecord);
        reader.read(number);
    }
    (void)reader.hash().digest();
    std::fclose(file);
    return 0;
}
