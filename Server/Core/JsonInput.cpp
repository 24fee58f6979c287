#include "Server/Core/JsonInput.h"

#include <fmt/format.h>

#include "Server/Core/ApiError.h"

namespace Whitmoor::Server::Core {

int JsonInput::NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

Json JsonInput::Parse(std::string_view text, int maxDepth) {
    // Checked before parsing: a deep value would cost recursion when it is later copied or printed.
    if (NestingDepth(text) > maxDepth) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("JSON is nested deeper than {} levels", maxDepth));
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Malformed JSON: {}", e.what()));
    }
}

}  // namespace Whitmoor::Server::Core
