#pragma once
// Typed reads of a function call's "data", each failing with INVALID_ARGUMENT and a message that
// names the field, so every function rejects bad input the same way.
#include <string>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Game {

class FunctionInput {
public:
    // Throws unless data is an object.
    explicit FunctionInput(const nlohmann::ordered_json& data);

    int Int(const char* key, int min, int max) const;
    bool Bool(const char* key) const;
    // A text of 1 to maxLength bytes.
    std::string Text(const char* key, std::size_t maxLength) const;

private:
    const nlohmann::ordered_json& Member(const char* key) const;
    const nlohmann::ordered_json& _data;
};

}  // namespace Whitmoor::Server::Game
