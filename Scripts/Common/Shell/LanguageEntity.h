#pragma once
// A UI language as the settings offer and store it: the term table's name for it, its code and
// the name shown in the language picker. Stored as JSON {"name", "locale", "displayName"}.

#include <optional>
#include <string>
#include <string_view>

namespace Whitmoor::Scripts::Common::Shell {

struct LanguageEntity {
    std::string name;
    std::string locale;
    std::string displayName;

    std::string ToJson() const;
    // Nothing for text that is not such an object.
    static std::optional<LanguageEntity> FromJson(std::string_view text);

    friend bool operator==(const LanguageEntity&, const LanguageEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Common::Shell
