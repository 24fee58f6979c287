/*
 * Loads each listed sprite by its path and fails on one that is missing or empty. The same loop
 * lays the sprites out in a grid, which is captured and saved as a PNG; the look of the pictures
 * is not compared, only that the sheet can be written.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/UI/Image.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

// Every picture the game asks for by name, by folder.
std::vector<std::string> NamedPictures() {
    // Gives 87 names: 32 ranks, 12 emojis, 16 help pages, 4 banners, 6 meeples and 17 single
    // pictures. A new picture has to be added here to be checked.
    std::vector<std::string> names;
    for (const char* side : {"detective", "jack"}) {
        for (int rank = 0; rank < 16; ++rank) {
            names.push_back(fmt::format("Sprites/Common/Ranks/ranks-{}_{}", side, rank));
        }
    }
    for (int emoji = 0; emoji < 12; ++emoji) {
        names.push_back(fmt::format("Sprites/Match/emojis/emojis_{}", emoji));
    }
    // Pages per help topic. Topics count from 1 but pages from 0, so topic 2 with 3 pages gives
    // help2_0 to help2_2. The loop's limit of 5 must match the number of entries.
    const int pages[] = {1, 3, 5, 4, 3};
    for (int topic = 1; topic <= 5; ++topic) {
        for (int page = 0; page < pages[topic - 1]; ++page) {
            names.push_back(fmt::format("Sprites/Title/Menu/Help/help{}_{}", topic, page));
        }
    }
    for (int card = 0; card < 4; ++card) {
        names.push_back(fmt::format("Sprites/Title/Home/Banner/banner{}", card));
    }
    // Numbered from 1, unlike the ranks, emojis and banners.
    for (int meeple = 1; meeple <= 6; ++meeple) {
        names.push_back(fmt::format("Sprites/Common/Loading/meeple{}", meeple));
    }
    for (const char* name :
         {"Sprites/Common/Identity/identity_uncertain", "Sprites/Common/Identity/identity_detective",
          "Sprites/Common/Identity/identity_jack", "Sprites/Common/Identity/identity_maniac",
          "Sprites/Match/Icons/icon_crime", "Sprites/Match/Icons/icon_disconnected",
          "Sprites/Match/Portraits/portrait_jack", "Sprites/Match/Portraits/portrait_maniac",
          "Sprites/Match/newspaper", "Sprites/Title/Menu/Settings/flag_en",
          "Sprites/Title/Menu/Settings/flag_ja", "Sprites/Match/Result/side_detective",
          "Sprites/Match/Result/side_jack", "Sprites/Match/Result/bg_detective",
          "Sprites/Match/Result/bg_jack", "Sprites/Board/tile_top", "Sprites/Board/tile_crime"}) {
        names.emplace_back(name);
    }
    return names;
}

TEST(ArtTest, EveryNamedPictureIsPackagedAndDraws) {
    Testing::HeadlessApp app({1920, 1080});
    const auto names = NamedPictures();
    // Fourteen columns end at 10 + 13 * 136 + 130 = 1908, within the width of 1920. The 87
    // pictures fill 7 rows, ending at 10 + 6 * 136 + 130 = 956 of 1080; an eighth row would end at
    // 1092 and be cut off.
    constexpr int columns = 14;
    constexpr float cell = 130.0f;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Sprite sprite = app.App().Sprites().Load(names[i]);
        // Stops at the first missing picture, before an empty sprite is put on the sheet.
        ASSERT_FALSE(sprite.IsEmpty()) << names[i] << " is missing or does not parse";
        EXPECT_GT(sprite.size.x, 0.0f) << names[i];
        // A contact sheet, for people to judge the style.
        auto& image = app.Root().AddChild<Image>(names[i]);
        image.SetSprite(sprite);
        image.SetPreserveAspect(true);
        // Anchor and pivot are both the top left corner with y pointing up, so rows go down by
        // negative offsets. Picture 15 is in column 1 of row 1, at (146, -146).
        image.SetAnchor({0.0f, 1.0f});
        image.SetPivot({0.0f, 1.0f});
        image.SetPosition({10.0f + static_cast<float>(i % columns) * (cell + 6.0f),
                           -10.0f - static_cast<float>(i / columns) * (cell + 6.0f)});
        image.SetSize({cell, cell});
    }
    app.Frames();
    const std::filesystem::path folder = WHITMOOR_TEST_OUTPUT_DIR;
    // Does nothing if the folder is already there, so repeated runs work.
    std::filesystem::create_directories(folder);
    SurfacePtr frame = app.App().CaptureFrame();
    // Ends the test on a failed capture, as the frame is handed on to be saved.
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(ScreenCapture::SavePng(frame.get(), folder / "art_contact_sheet.png"));
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
