#pragma once
// The two JSON forms of a match record.
// Document form: lower-camel-case keys; a missing key leaves the default; enumerations as strings.
// Replay-file form: the field names as keys, in declaration order, absent values as null.
// Both keep map order. Input of the wrong shape throws MatchJsonError saying what is wrong.
#include <chrono>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

class MatchJsonError : public std::runtime_error {
public:
    explicit MatchJsonError(const std::string& message) : std::runtime_error(message) {}
};

nlohmann::ordered_json ToDocument(const MatchEntity& match);
MatchEntity MatchFromDocument(const nlohmann::ordered_json& document);
nlohmann::ordered_json ToDocument(const MatchPlayerEntity& player);
MatchPlayerEntity PlayerFromDocument(const nlohmann::ordered_json& document);

nlohmann::ordered_json ToReplayJson(const MatchEntity& match);
MatchEntity MatchFromReplayJson(const nlohmann::ordered_json& json);

// A UTC time as RFC 3339 text with microseconds and "Z" ("2026-01-02T03:04:05.123456Z"),
// the form locally made records hold.
std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time);

}  // namespace Whitmoor::Scripts::Match::Entities
