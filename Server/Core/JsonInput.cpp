#include "Server/Core/JsonInput.h"

#include <fmt/format.h>

#include "Server/Core/ApiError.h"
#include "Server/Core/Utf8.h"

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
    // The parser takes a NUL for the end of its input and would leave what follows unread.
    if (text.find('\0') != std::string_view::npos) {
        throw ApiError(ErrorStatus::InvalidArgument, "The JSON text holds a NUL byte");
    }
    if (!Utf8::IsValid(text)) {
        throw ApiError(ErrorStatus::InvalidArgument, "The JSON text is not well-formed UTF-8");
    }
    // Checked before parsing: a deep value would cost recursion when it is later copied or printed.
    if (NestingDepth(text) > maxDepth) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("JSON is nested deeper than {} levels", maxDepth));
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the input; the byte offset says enough.
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Malformed JSON at byte {}", e.byte));
    } catch (const Json::out_of_range&) {
        throw ApiError(ErrorStatus::InvalidArgument, "A number in the JSON text is out of range");
    } catch (const Json::exception&) {
        throw ApiError(ErrorStatus::InvalidArgument, "Malformed JSON");
    }
}

}  // namespace Whitmoor::Server::Core
