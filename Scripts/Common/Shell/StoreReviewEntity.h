#pragma once
// The store-review prompt's state: wins counted since the last prompt and whether the player has
// reviewed (or declined). Stored as JSON {"TotalWin", "IsReviewed"}.

#include <optional>
#include <string>
#include <string_view>

namespace Whitmoor::Scripts::Common::Shell {

struct StoreReviewEntity {
    int TotalWin = 0;
    bool IsReviewed = false;

    std::string ToJson() const;
    static std::optional<StoreReviewEntity> FromJson(std::string_view text);

    friend bool operator==(const StoreReviewEntity&, const StoreReviewEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Common::Shell
