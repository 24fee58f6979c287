/*
 * Checks the shell's colours, event names and light animation. The colour and name tests call
 * static members directly, while the light test runs a behaviour in a headless app frame by frame
 * and watches the light it moves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Engine/Board/PointLight.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Scripts/Common/Shell/LightBehaviour.h"
#include "Scripts/Common/Shell/NodyGameEvents.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::Shell {
namespace {

using Color = Platform::Engine::Color;

TEST(WhitmoorColorsTest, ParsesThePaletteTexts) {
    EXPECT_EQ(WhitmoorColors::MidnightBlue0(), Color::FromBytes(0x0B, 0x21, 0x32));
    // The fourth byte is the alpha: 0xCC is 204 of 255, or 80 percent opaque.
    EXPECT_EQ(WhitmoorColors::TwilightOrangeShadow(), Color::FromBytes(0xFF, 0xB1, 0x00, 0xCC));
    EXPECT_EQ(WhitmoorColors::PhaseCutInDarkBg(), Color::FromBytes(0, 0, 0, 0x33));
    EXPECT_EQ(WhitmoorColors::PlayerBlack(), Color::Black());
    // Compares addresses, not colours: both calls must return a reference to the same stored
    // object.
    EXPECT_EQ(&WhitmoorColors::Gray(), &WhitmoorColors::Gray()) << "parsed once";
}

TEST(WhitmoorColorsTest, SeatOrdersMapToTheSeatColours) {
    const Color expected[] = {WhitmoorColors::PlayerBrown(), WhitmoorColors::PlayerLightBrown(),
                              WhitmoorColors::PlayerGreen(), WhitmoorColors::PlayerNavy(),
                              WhitmoorColors::PlayerGray(),  WhitmoorColors::PlayerBlack()};
    for (int order = 0; order < 6; ++order) {
        EXPECT_EQ(WhitmoorColors::GetPlayerColor(order), expected[order]) << order;
    }
    // The nearest orders on either side of the valid range 0 to 5.
    for (const int order : {-1, 6}) {
        try {
            (void)WhitmoorColors::GetPlayerColor(order);
            ADD_FAILURE() << order;
        } catch (const WhitmoorException& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid order: " + std::to_string(order));
        }
    }
}

TEST(NodyGameEventsTest, EventNamesAreTheirOwnTexts) {
    EXPECT_STREQ(NodyGameEvents::MatchResultStartMatchMaking, "MatchResultStartMatchMaking");
    EXPECT_STREQ(NodyGameEvents::TitleStartCompleteLoading, "TitleStartCompleteLoading");
}

TEST(LightBehaviourTest, DriftsNearHomeAndFlickersWithinItsRange) {
    Platform::Engine::Testing::HeadlessApp app;
    auto light = std::make_shared<Platform::Engine::Board::PointLight>();
    light->position = {1.0f, 2.0f, 3.0f};
    auto& behaviour = app.App().Scenes().Current()->AddRoot<LightBehaviour>(light, 5u);
    // Set after the behaviour is added but before the first frame runs, so each frame below works
    // within these limits.
    behaviour.minIntensity = 0.4f;
    behaviour.maxIntensity = 0.9f;
    behaviour.moveSpeed = 4.0f;
    behaviour.posOffset = {0.2f, 0.1f, 0.0f};
    // Starting values far outside the intensity range, so the first frame replaces both.
    float low = 1e9f;
    float high = -1e9f;
    int targets = 0;
    // Starts at the home position, so a first target elsewhere already counts as a change.
    glm::vec3 lastTarget = light->position;
    for (int i = 0; i < 600; ++i) {
        app.Frames();
        const glm::vec3 offset = light->position - glm::vec3(1.0f, 2.0f, 3.0f);
        // With home x at 1.0 and an offset of 0.2, x must stay between 0.8 and 1.2, and y between
        // 1.9 and 2.1. The z offset is zero, so z stays put. The small extras allow for float
        // rounding.
        ASSERT_LE(std::abs(offset.x), 0.2f + 1e-4f);
        ASSERT_LE(std::abs(offset.y), 0.1f + 1e-4f);
        ASSERT_NEAR(offset.z, 0.0f, 1e-5f);
        low = std::min(low, light->intensity);
        high = std::max(high, light->intensity);
        if (behaviour.Target() != lastTarget) {
            ++targets;
            lastTarget = behaviour.Target();
        }
    }
    // The light has moved by now, but home must still be where it stood at the start.
    EXPECT_EQ(behaviour.Home(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_GE(behaviour.NoiseSeed(), 0.0f);
    EXPECT_LE(behaviour.NoiseSeed(), 10.0f);
    EXPECT_GE(low, 0.4f);
    EXPECT_LE(high, 0.9f);
    // The allowed span is 0.5, so a tenth of it is enough to tell flicker from a steady light.
    EXPECT_GT(high - low, 0.05f) << "it flickers";
    EXPECT_GT(targets, 3) << "it keeps choosing new points to drift to";
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Shell
