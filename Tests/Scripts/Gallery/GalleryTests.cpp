#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/Engine/Scene/SceneManager.h"
#include "Scripts/Gallery/GalleryScene.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Gallery {
namespace {

using Platform::Engine::Testing::HeadlessApp;

// The gallery runs headless and writes its picture beside the test for people to look at.
TEST(GalleryTest, RunsHeadlessAndWritesAScreenshot) {
    HeadlessApp app;
    GalleryScene::Register(app.App().Scenes());
    app.App().Scenes().LoadScene(std::string(GalleryScene::Name));
    app.Frames(120);
    ASSERT_NE(app.App().Scenes().Find("LanguageDropdown"), nullptr);
    ASSERT_NE(app.App().Scenes().Find("RecyclingList"), nullptr);
    EXPECT_TRUE(app.App().SaveScreenshot(std::filesystem::current_path() / "gallery.png"));
}

}  // namespace
}  // namespace Whitmoor::Scripts::Gallery
