#pragma once
// One language the term table offers: its name in the table ("English", "Japanese") and its code
// ("en", "ja"), which keys per-language texts elsewhere.

#include <string>

namespace Whitmoor::Platform::Localization {

struct LanguageInfo {
    std::string name;
    std::string code;

    friend bool operator==(const LanguageInfo&, const LanguageInfo&) = default;
};

}  // namespace Whitmoor::Platform::Localization
