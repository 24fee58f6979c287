#include "Server/Store/DocumentLimits.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

namespace Whitmoor::Server::Store {

namespace {

// PostgreSQL cannot keep NUL in text or jsonb, and SQLite's JSON functions stop at it; refusing it
// keeps both stores answering alike.
bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Returns the problem, empty when fine. Recursion stops one level past the bound, so the depth
// of the C++ stack is bounded too.
std::string FindProblem(const Json& value, int depthLeft) {
    switch (value.type()) {
        case Json::value_t::object:
        case Json::value_t::array: {
            if (depthLeft == 0) {
                return fmt::format("nests deeper than {} levels", DocumentLimits::MaxNestingDepth);
            }
            if (value.is_object()) {
                for (const auto& [key, item] : value.items()) {
                    if (HasNul(key)) {
                        return "has a NUL character in a key";
                    }
                    if (auto problem = FindProblem(item, depthLeft - 1); !problem.empty()) {
                        return problem;
                    }
                }
            } else {
                for (const auto& item : value) {
                    if (auto problem = FindProblem(item, depthLeft - 1); !problem.empty()) {
                        return problem;
                    }
                }
            }
            return {};
        }
        case Json::value_t::string:
            return HasNul(value.get_ref<const std::string&>()) ? "has a NUL character in a text" : "";
        case Json::value_t::number_float:
            return std::isfinite(value.get<double>()) ? "" : "has a number that is not finite";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            return "has a value that is not JSON";
        default:
            return {};
    }
}

}  // namespace

void DocumentLimits::CheckValue(const Json& value, int maxDepth, const std::string& path) {
    if (auto problem = FindProblem(value, maxDepth); !problem.empty()) {
        throw StoreError(StoreErrorCode::InvalidArgument, fmt::format("{}: data {}", path, problem));
    }
}

void DocumentLimits::CheckSize(std::size_t textBytes, const std::string& path) {
    if (textBytes > MaxDocumentBytes) {
        throw StoreError(
            StoreErrorCode::TooLarge,
            fmt::format("{}: document is {} bytes, over the limit of {}", path, textBytes, MaxDocumentBytes));
    }
}

}  // namespace Whitmoor::Server::Store
