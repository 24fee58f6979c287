#pragma once
// The localisation table: every term's text by key in each offered language, the offered
// languages in table order, and the current language. Loaded from the packaged JSON file
// (Localization/terms.json):
//   {"languages": [{"name": "English", "code": "en"}, ...],
//    "terms": {"Common/OK": {"English": "OK", "Japanese": "OK"}, ...}}
// A missing term reads as its key (and is logged once), so a gap shows rather than crashes.
// The process-wide table is loaded on first use. Main thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Localization/LanguageInfo.h"

namespace Whitmoor::Platform::Localization {

class TermTable {
public:
    static constexpr std::string_view FileName = "Localization/terms.json";

    TermTable() = default;
    // Throws std::runtime_error when the text is not a table of the form above.
    static TermTable Parse(std::string_view json);
    static TermTable Load(const std::filesystem::path& file);
    // The packaged table: under WHITMOOR_ASSETS_DIR (colon-separated), beside the program, then
    // the source tree's Assets.
    static std::optional<std::filesystem::path> FindPackagedFile();

    // The table of the process, loaded from the packaged file on first use (empty when missing),
    // its current language picked from the device's locale.
    static TermTable& Instance();
    // The device's locale from the environment (LC_ALL, LC_MESSAGES, LANG), or empty.
    static std::string DeviceLocale();

    const std::vector<LanguageInfo>& Languages() const { return _languages; }
    std::optional<std::size_t> IndexOf(std::string_view languageName) const;
    const std::string& CurrentLanguage() const { return _current; }
    // False (and nothing changes) for a language the table does not offer.
    bool SetCurrentLanguage(std::string_view languageName);
    // The offered language whose code starts the locale ("ja_JP", "ja-JP", "en"), else the first.
    std::string LanguageForLocale(std::string_view locale) const;

    bool HasTerm(std::string_view key) const { return _terms.find(key) != _terms.end(); }
    // The text in one language, if the table has it (an empty text counts as missing).
    std::optional<std::string> Find(std::string_view key, std::string_view languageName) const;
    // The text in the current language, or the key itself.
    std::string Get(std::string_view key) const;
    std::vector<std::string> Keys() const;

private:
    std::vector<LanguageInfo> _languages;
    std::string _current;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> _terms;
    mutable std::set<std::string, std::less<>> _reportedMissing;
};

}  // namespace Whitmoor::Platform::Localization
