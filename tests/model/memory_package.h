#pragma once
// A model package held in memory for the model tests: files by name, read as a plain
// folder of that path would read them.

#include "model/package_source.h"

#include <map>
#include <string>
#include <vector>

namespace qv::test {

class MemoryPackage : public PackageSource {
public:
    explicit MemoryPackage(std::string folder) : folder_(std::move(folder)) {}

    void put(const std::string& name, const std::string& text) { files[name].assign(text.begin(), text.end()); }

    const std::string& path() const override { return folder_; }
    const std::string& archivePath() const override { return none_; }
    const std::string& archiveFolder() const override { return none_; }
    bool isOpen() const override { return true; }
    bool holds(const std::string& name) const override { return files.count(name) != 0; }
    bool readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const override
    {
        out.clear();
        auto found = files.find(name);
        if (found == files.end()) {
            if (reason)
                *reason = "cannot read " + folder_ + "/" + name;
            return false;
        }
        out = found->second;
        return true;
    }
    std::vector<std::string> listFiles() const override
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            names.push_back(name);
        return names;
    }
    std::string describe() const override { return folder_; }
    bool readPackageFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const override
    {
        return readFile(name, out, reason);
    }
    std::string pathOf(const std::string& name) const override { return folder_ + "/" + name; }

    std::map<std::string, std::vector<uint8_t>> files;

private:
    std::string folder_;
    std::string none_;
};

} // namespace qv::test
