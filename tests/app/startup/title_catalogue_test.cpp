#include "app/startup/title_catalogue.h"

#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/world_packages.h"
#include "core/title_module.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class RegistryTitle final : public TitleModule {
public:
    explicit RegistryTitle(std::string path) : path_(std::move(path)) {}
    std::string registryPath() const override { return path_; }

private:
    std::string path_;
};

TEST(TitleCatalogueTest, TheRegistryTheTitleNamesIsReadIntoTheCatalogue)
{
    TempFolder folder;
    const std::string path = folder.write("models.txt", "axes +x +y +z\n"
                                                        "model rover key=a\n"
                                                        "package modern rover\n");
    HostWorldPackages packages{modelPackageServices()};
    testing::internal::CaptureStdout();
    const std::unique_ptr<RegistryCatalogue> catalogue = makeTitleCatalogue(RegistryTitle(path), packages);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(catalogue->hasRegistry());
    const CatalogueEntry* rover = catalogue->entryForKey(10);
    ASSERT_NE(rover, nullptr);
    EXPECT_EQ(rover->name, "rover");
    EXPECT_EQ(rover->modernPackage, folder / "rover") << "beside the registry";
    EXPECT_TRUE(catalogue->axesGiven());
}

TEST(TitleCatalogueTest, ATitleWithoutARegistryOrWithOneThatDoesNotReadGivesACatalogueWithout)
{
    TempFolder folder;
    HostWorldPackages packages{modelPackageServices()};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(makeTitleCatalogue(RegistryTitle(""), packages)->hasRegistry());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(makeTitleCatalogue(RegistryTitle(folder / "missing.txt"), packages)->hasRegistry());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[objects] the model registry " + (folder / "missing.txt") +
                        " does not read, so no object of the title is drawn as a model"),
              std::string::npos)
        << said;
}

} // namespace
} // namespace qv::test
