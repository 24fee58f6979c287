/*
 * Converts small stored records to and from text: two as JSON objects, and a local date and time
 * in a fixed layout. The readers return nothing for text that does not fit, instead of throwing or
 * handing back a partly filled record.
 */
#include <fmt/format.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "Scripts/Common/Shell/LanguageEntity.h"
#include "Scripts/Common/Shell/LocalDateTime.h"
#include "Scripts/Common/Shell/StoreReviewEntity.h"

namespace Whitmoor::Scripts::Common::Shell {

std::string LanguageEntity::ToJson() const {
    nlohmann::ordered_json json;
    json["name"] = name;
    json["locale"] = locale;
    json["displayName"] = displayName;
    return json.dump();
}

std::optional<LanguageEntity> LanguageEntity::FromJson(std::string_view text) {
    // The false argument turns parse exceptions off; malformed text gives a discarded value,
    // tested next.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    LanguageEntity entity;
    // Pairs each key with the address of the field it fills, so one loop checks and copies all
    // three. One missing or non-string member rejects the whole record.
    for (auto [member, field] : {std::pair{"name", &entity.name}, std::pair{"locale", &entity.locale},
                                 std::pair{"displayName", &entity.displayName}}) {
        if (!json.contains(member) || !json[member].is_string()) {
            return std::nullopt;
        }
        *field = json[member].get<std::string>();
    }
    return entity;
}

std::string StoreReviewEntity::ToJson() const {
    nlohmann::ordered_json json;
    json["TotalWin"] = TotalWin;
    json["IsReviewed"] = IsReviewed;
    return json.dump();
}

std::optional<StoreReviewEntity> StoreReviewEntity::FromJson(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    // Each contains() must run before its [], because reading a missing key from a const json is
    // undefined behaviour. A TotalWin written as 3.0 is refused, since it is not an integer in
    // JSON terms.
    if (json.is_discarded() || !json.is_object() || !json.contains("TotalWin") ||
        !json["TotalWin"].is_number_integer() || !json.contains("IsReviewed") ||
        !json["IsReviewed"].is_boolean()) {
        return std::nullopt;
    }
    return StoreReviewEntity{json["TotalWin"].get<int>(), json["IsReviewed"].get<bool>()};
}

LocalDateTime LocalDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string LocalDateTime::ToText() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    LocalDateTime value;
    char tail = 0;
    const std::string copy(text);
    // The trailing %c catches leftover text: "2024-01-05 10:20:30" converts six items, the same
    // with an "x" after it seven, and a bare date three. Only six passes. The copy is there
    // because sscanf needs a terminated string.
    if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%c", &value.year, &value.month, &value.day, &value.hour,
                    &value.minute, &value.second, &tail) != 6) {
        return std::nullopt;
    }
    // Second 60 is let through because tm_sec can hold a leap second, which Now would pass on.
    if (value.year < 1 || value.month < 1 || value.month > 12 || value.day < 1 || value.day > 31 ||
        value.hour < 0 || value.hour > 23 || value.minute < 0 || value.minute > 59 || value.second < 0 ||
        value.second > 60) {
        return std::nullopt;
    }
    return value;
}

}  // namespace Whitmoor::Scripts::Common::Shell
