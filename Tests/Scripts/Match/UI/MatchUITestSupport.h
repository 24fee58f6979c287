#pragma once
// Players, language switching and picture writing shared by the match view tests.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Match::UI::Testing {

using Players = Common::OrderedMap<std::string, Entities::MatchPlayerEntity>;

// Seats with long and short, Latin and Japanese names; the second seat is Jack and, with five or
// more, the fourth is the Maniac.
inline Players MakePlayers(int count) {
    static const std::vector<std::string> names{"Ada",   "ホームズ探偵長", "Bartholomew",
                                                "Clara", "エルキュール",   "Maximilian"};
    Players players;
    for (int i = 0; i < count; ++i) {
        Entities::MatchPlayerEntity player;
        player.PlayerId = "p" + std::to_string(i);
        player.PlayerName = names[static_cast<std::size_t>(i)];
        player.Order = i;
        player.Identity = i == 1 ? "Jack" : (i == 3 && count >= 5 ? "Maniacs" : "Detective");
        players.insert_or_assign(player.PlayerId, player);
    }
    return players;
}

// Makes a language current for the test's lifetime.
class LanguageScope {
public:
    explicit LanguageScope(const std::string& language)
        : _previous(Platform::Localization::TermTable::Instance().CurrentLanguage()) {
        Platform::Localization::TermTable::Instance().SetCurrentLanguage(language);
    }
    ~LanguageScope() { Platform::Localization::TermTable::Instance().SetCurrentLanguage(_previous); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::string _previous;
};

// Every shown fitted text lies inside its rectangle at or above its smallest font.
inline void ExpectTextsFit(Platform::Engine::Node& root, const std::string& where) {
    for (auto* text : root.FindAllOfType<FittedText>()) {
        if (!text->IsActiveInHierarchy() || text->GetText().empty()) {
            continue;
        }
        EXPECT_TRUE(text->Fit()) << where << ": \"" << text->GetText() << "\" (" << text->Name()
                                 << ") does not fit its " << text->RectSize().x << " x " << text->RectSize().y
                                 << " box";
    }
}

inline void Save(Platform::Engine::Testing::HeadlessApp& app, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "match_ui";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(app.App().SaveScreenshot(folder / (name + ".png"))) << name;
}

}  // namespace Whitmoor::Scripts::Match::UI::Testing
