/*
 * Checks where pictures are saved, how a picture is written there and how the project page is
 * opened. Environment variables come from a map wrapped in a lookup function and files go into
 * temporary folders, so results do not depend on the machine's real home. An opener that only
 * records addresses takes the place of a browser.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Platform/Services/DesktopStoreReviewService.h"
#include "Platform/Services/IUrlOpener.h"
#include "Platform/Services/PicturesFolder.h"
#include "Platform/Services/PicturesFolderSharer.h"
#include "Platform/Services/ProjectSettings.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Services {
namespace {

using Engine::Testing::TempFolder;

// The map is copied into the returned function, so the lookup stays valid after the argument is
// gone. A name missing from the map yields nullopt, as an unset variable would.
Environment FakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found != values.end() ? std::optional(found->second) : std::nullopt;
    };
}

TEST(PicturesFolderTest, PrefersTheEnvironmentThenTheUserDirsFileThenPictures) {
    TempFolder home;
    const auto homeText = home.Path().string();
    EXPECT_EQ(PicturesFolder(FakeEnvironment({{"HOME", homeText}})), home.Path() / "Pictures");
    // Without HOME there is nothing to build even the default folder from, so the answer is no
    // folder.
    EXPECT_EQ(PicturesFolder(FakeEnvironment({})), std::nullopt);

    std::filesystem::create_directories(home.Path() / ".config");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. The comment and the desktop entry come first, so the lookup has to
    // find its key among other lines and expand $HOME itself.
    std::ofstream(home.Path() / ".config" / "user-dirs.dirs")
        << "# written by "
           "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(PicturesFolder(FakeEnvironment({{"HOME", homeText}})),
              std::filesystem::path(homeText + "/Bilder"));
    // The variable wins over the file written above. When it holds a relative path, as in the next
    // check, the search goes on to the file and does not jump to the Pictures default.
    EXPECT_EQ(PicturesFolder(FakeEnvironment({{"HOME", homeText}, {"XDG_PICTURES_DIR", "/srv/shots"}})),
              std::filesystem::path("/srv/shots"));
    EXPECT_EQ(PicturesFolder(FakeEnvironment({{"HOME", homeText}, {"XDG_PICTURES_DIR", "relative"}})),
              std::filesystem::path(homeText + "/Bilder"))
        << "a relative folder is not trusted";
}

// Lets unique_ptr release a surface through SDL, which allocated it, even when an ASSERT leaves
// the test early.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

TEST(PicturesFolderSharerTest, WritesANewPngEachTimeIntoAFolderItCreates) {
    TempFolder home;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> picture(
        SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 24, SDL_PIXELFORMAT_RGB24));
    ASSERT_NE(picture, nullptr);
    PicturesFolderSharer sharer(std::nullopt, FakeEnvironment({{"HOME", home.Path().string()}}));
    const auto first = sharer.Share(picture.get(), "text");
    ASSERT_TRUE(first.Ok) << first.Error;
    EXPECT_EQ(first.SavedPath.parent_path(), home.Path() / "Pictures");
    EXPECT_EQ(first.SavedPath.extension(), ".png");
    std::ifstream in(first.SavedPath, std::ios::binary);
    // A PNG file starts with one non-text byte followed by the letters PNG, so bytes 1 to 3 are
    // compared. The zeroed buffer makes a short read fail the comparison.
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    const auto second = sharer.Share(picture.get(), "text");
    ASSERT_TRUE(second.Ok);
    EXPECT_NE(second.SavedPath, first.SavedPath) << "an earlier picture is never overwritten";
}

TEST(PicturesFolderSharerTest, ReportsFailuresInsteadOfThrowing) {
    TempFolder home;
    // A regular file where a parent folder is needed makes it impossible to create "sub" beneath
    // it.
    std::ofstream(home.Path() / "file") << "not a folder";
    std::unique_ptr<SDL_Surface, SurfaceDeleter> picture(
        SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    const auto blocked = PicturesFolderSharer(home.Path() / "file" / "sub").Share(picture.get(), "");
    EXPECT_FALSE(blocked.Ok);
    EXPECT_FALSE(blocked.Error.empty());
    EXPECT_FALSE(PicturesFolderSharer(home.Path()).Share(nullptr, "").Ok) << "no picture";
    EXPECT_FALSE(PicturesFolderSharer(std::nullopt, FakeEnvironment({})).Share(picture.get(), "").Ok)
        << "no home";
}

class RecordingOpener : public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

TEST(StoreReviewServiceTest, OpensTheConfiguredProjectPage) {
    EXPECT_EQ(ProjectSettings::ProjectUrl(FakeEnvironment({})), ProjectSettings::DefaultProjectUrl);
    const auto url =
        ProjectSettings::ProjectUrl(FakeEnvironment({{"WHITMOOR_PROJECT_URL", "https://example.net/w"}}));
    EXPECT_EQ(url, "https://example.net/w");

    RecordingOpener opener;
    DesktopStoreReviewService review(opener, url);
    ASSERT_TRUE(review.RequestReviewFlow());
    review.LaunchReviewFlow();
    // One entry after both calls shows that the page was opened exactly once across the request
    // and the launch.
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.net/w"});
    EXPECT_FALSE(DesktopStoreReviewService(opener, "").RequestReviewFlow()) << "no page, no review";
}

}  // namespace
}  // namespace Whitmoor::Platform::Services
