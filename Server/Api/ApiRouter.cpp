/*
 * Turns an HTTP request into calls on the services and their results into JSON or file responses.
 * Handle is the way in: it checks the target, splits off the query, reserves budget for a large
 * body and calls Route, then turns exceptions into error answers. Route serves the public
 * endpoints first, sends admin paths to a check of their own key, and asks for a signed-in user
 * before the rest. The helpers below throw ApiError on bad input and rely on Handle to catch it.
 * Access to documents is not decided here; the caller's id is passed along with each document
 * call.
 */
#include "Server/Api/ApiRouter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "Server/Core/ApiError.h"
#include "Server/Core/DocumentData.h"
#include "Server/Core/Hashing.h"
#include "Server/Core/JsonInput.h"
#include "Server/Core/Limits.h"
#include "Server/Core/Utf8.h"

namespace Whitmoor::Server::Api {

using Core::ApiError;
using Core::ErrorStatus;
using Core::JsonInput;
using Core::ResourcePath;

namespace {

// The dump arguments ask for compact output (-1) and leave non-ASCII text as UTF-8 (false).
// ContentType is not set, so the default of HttpResponse applies.
HttpResponse JsonResponse(const Json& body, int status = 200) {
    HttpResponse response;
    response.Status = status;
    // Input is checked to be UTF-8, so nothing should need replacing; if a text ever slips
    // through, the answer still goes out rather than failing while it is written.
    response.Body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return response;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A backward search from position 0 can match only at the start, so a long text is not
    // scanned.
    return text.rfind(prefix, 0) == 0;
}

// An empty body is read as {}, so an endpoint with required members answers with the name of the
// missing one rather than a parse error.
Json ParseObjectBody(const HttpRequest& request) {
    Json body =
        JsonInput::Parse(request.Body.empty() ? std::string_view("{}") : std::string_view(request.Body));
    if (!body.is_object()) {
        throw ApiError(ErrorStatus::InvalidArgument, "The request body must be a JSON object");
    }
    return body;
}

// Refuses members the endpoint does not know, so a slip shows: a query with "limits": 5 fails
// instead of running with the default limit. The callers have made sure that the value is an
// object.
void AllowOnlyKeys(const Json& object, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* allowed : keys) {
            known = known || key == allowed;
        }
        if (!known) {
            throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Unknown member \"{}\"", key));
        }
    }
}

// The reference points into the object passed in, so that object must outlive it. The presence
// check is required because operator[] on a const object must not be given a missing key. A null
// member counts as present, and its type is left to the caller.
const Json& Member(const Json& object, const char* key) {
    if (!object.contains(key)) {
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Missing \"{}\"", key));
    }
    return object[key];
}

Json WriteAnswer(const Store::WriteResult& result) {
    return Json{{"version", result.Version}, {"updateTime", result.UpdateTime}};
}

// A missing document is a normal answer with status 200 and "exists" false, not an error.
Json DocumentAnswer(const Store::StoredDocument& doc) {
    if (!doc.Exists) {
        return Json{{"exists", false}};
    }
    return Json{
        {"exists", true}, {"version", doc.Version}, {"data", doc.Data}, {"updateTime", doc.UpdateTime}};
}

// Returns the first value for the name, as written, without percent-decoding. In "a=1&limit=5" the
// first pair is "a=1", the next start is 4, and "limit=5" gives "5". Comparing with "limit=" keeps
// "limits=5" from matching. An absent name and an empty value both give an empty text.
std::string QueryValue(const std::string& query, const std::string& name) {
    std::size_t start = 0;
    // The start may equal the size after a trailing "&"; substr then gives an empty pair and the
    // loop ends.
    while (start <= query.size()) {
        std::size_t amp = query.find('&', start);
        std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        if (StartsWith(pair, name + "=")) {
            return pair.substr(name.size() + 1);
        }
        if (amp == std::string::npos) {
            break;
        }
        start = amp + 1;
    }
    return {};
}

// Builds a store query from the request body, checking each part before it is added. Only
// "collection" is required; without the other members the query has no filters, no order and the
// largest limit.
Store::Query ParseQuery(const Json& body) {
    AllowOnlyKeys(body, {"collection", "where", "orderBy", "limit"});
    const Json& collection = Member(body, "collection");
    if (!collection.is_string()) {
        throw ApiError(ErrorStatus::InvalidArgument, "\"collection\" must be a text");
    }
    Store::Query query;
    query.Collection = ResourcePath::Collection(collection.get<std::string>()).Text();
    if (body.contains("where")) {
        const Json& where = body["where"];
        if (!where.is_array() || where.size() > Core::Limits::MaxQueryClauses) {
            throw ApiError(ErrorStatus::InvalidArgument, "\"where\" must be a list of at most 16 filters");
        }
        for (const auto& filter : where) {
            if (!filter.is_object()) {
                throw ApiError(ErrorStatus::InvalidArgument, "Each filter is an object");
            }
            AllowOnlyKeys(filter, {"field", "op", "value"});
            const Json& field = Member(filter, "field");
            const Json& op = Member(filter, "op");
            const Json& value = Member(filter, "value");
            if (!field.is_string()) {
                throw ApiError(ErrorStatus::InvalidArgument, "A filter's \"field\" must be a text");
            }
            // The result is not kept, only a throw matters here; the query carries the path as
            // text.
            Core::DocumentData::SplitFieldPath(field.get<std::string>());
            // Comparing the JSON value directly also covers an "op" that is not a text: it is
            // unequal and gets the same error.
            if (op != "==") {
                throw ApiError(ErrorStatus::InvalidArgument, "The only filter operator is \"==\"");
            }
            if (Core::DocumentData::IsServerTimestampMarker(value)) {
                throw ApiError(ErrorStatus::InvalidArgument,
                               "A filter cannot compare with a server timestamp");
            }
            Core::DocumentData::ValidateValue(value);
            query.Where.push_back(Store::QueryFilter{field.get<std::string>(), value});
        }
    }
    if (body.contains("orderBy")) {
        const Json& orderBy = body["orderBy"];
        if (!orderBy.is_array() || orderBy.size() > Core::Limits::MaxQueryClauses) {
            throw ApiError(ErrorStatus::InvalidArgument, "\"orderBy\" must be a list of at most 16 orders");
        }
        for (const auto& order : orderBy) {
            if (!order.is_object()) {
                throw ApiError(ErrorStatus::InvalidArgument, "Each order is an object");
            }
            AllowOnlyKeys(order, {"field", "direction"});
            const Json& field = Member(order, "field");
            if (!field.is_string()) {
                throw ApiError(ErrorStatus::InvalidArgument, "An order's \"field\" must be a text");
            }
            Core::DocumentData::SplitFieldPath(field.get<std::string>());
            // Ascending is the default. A direction that is not a text equals neither word and
            // ends in the error below.
            bool descending = false;
            if (order.contains("direction")) {
                if (order["direction"] == "desc") {
                    descending = true;
                } else if (order["direction"] != "asc") {
                    throw ApiError(ErrorStatus::InvalidArgument, "\"direction\" is \"asc\" or \"desc\"");
                }
            }
            query.OrderBy.push_back(Store::QueryOrder{field.get<std::string>(), descending});
        }
    }
    // Set before the body is looked at, so a query without "limit" is still bounded.
    query.Limit = Core::Limits::MaxQueryLimit;
    if (body.contains("limit")) {
        const Json& limit = body["limit"];
        // The integer test comes first, so 5.0 and "5" are refused before any conversion. A number
        // too large for a signed 64-bit integer is refused as well: 18446744073709551615 converts
        // to -1, which is below 1. What passes is small enough for the int below.
        if (!limit.is_number_integer() || limit.get<std::int64_t>() < 1 ||
            limit.get<std::int64_t>() > Core::Limits::MaxQueryLimit) {
            throw ApiError(ErrorStatus::InvalidArgument, "\"limit\" must be an integer from 1 to 1000");
        }
        query.Limit = limit.get<int>();
    }
    return query;
}

}  // namespace

// The limiters read _services, not the parameter that was moved from, so _services must be
// declared before them in the class. Dividing by 60.0 keeps the fraction: 30 sign-ins a minute
// become 0.5 a second, where whole-number division would give 0.
ApiRouter::ApiRouter(ApiServices services)
    : _services(std::move(services)),
      _signIns(_services.Limits.SignInBurst, _services.Limits.SignInPerMinute / 60.0),
      _bodies(_services.Limits.ParseBudgetBytes) {}

HttpResponse ApiRouter::SignIn(const HttpRequest& request) {
    // Requests from this machine skip the limit unless SignInLimitsLoopback is set. The limiter is
    // asked before the sign-in below, so a refused request creates no user.
    if (!request.Loopback || _services.Limits.SignInLimitsLoopback) {
        auto wait = _signIns.Take(request.ClientAddress);
        if (wait > std::chrono::steady_clock::duration::zero()) {
            // Rounded up so that the client does not return too early: a wait of 1.2 seconds is
            // sent as 2, and 200 milliseconds as 1 rather than 0.
            auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
            auto answer =
                Error(ErrorStatus::ResourceExhausted, "Too many sign-ins from this address; try again later");
            answer.Headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, seconds)));
            return answer;
        }
    }
    auto user = _services.Auth.SignInAnonymously();
    return JsonResponse(Json{{"userId", user.UserId}, {"token", user.Token}});
}

// The status name in the body and the HTTP code come from the same value, so they agree. Messages
// may quote the request, such as an unknown member's name, which is why they pass through
// Printable.
HttpResponse ApiRouter::Error(ErrorStatus status, const std::string& message) {
    return JsonResponse(
        Json{{"error", {{"status", Core::StatusName(status)}, {"message", Core::Utf8::Printable(message)}}}},
        Core::HttpStatusCode(status));
}

// Gives the user id, or nothing both when the header holds no bearer token and when the service
// does not accept the token.
std::optional<std::string> ApiRouter::Authenticate(const std::string& header) {
    auto token = Core::AuthService::BearerToken(header);
    if (!token) {
        return std::nullopt;
    }
    return _services.Auth.Authenticate(*token);
}

// A missing header and a token that fails have the same status but different messages, so a client
// can tell whether it forgot to sign in or must do so again.
std::string ApiRouter::RequireUser(const HttpRequest& request) {
    if (request.Authorization.empty()) {
        throw ApiError(ErrorStatus::Unauthenticated, "Sign in first: send Authorization: Bearer TOKEN");
    }
    auto user = Authenticate(request.Authorization);
    if (!user) {
        throw ApiError(ErrorStatus::Unauthenticated, "The token is not valid");
    }
    return *user;
}

// The limits and target check answer directly; what Route throws is turned into an answer at the
// end. Handlers are tried in order, so the specific ones must stay above std::exception.
HttpResponse ApiRouter::Handle(const HttpRequest& request) {
    // Checked first, so no message below ever quotes ill-formed text.
    if (!Core::Utf8::IsValid(request.Target) || request.Target.find('\0') != std::string::npos) {
        return Error(ErrorStatus::InvalidArgument, "The request target is not well-formed UTF-8");
    }
    std::string path = request.Target;
    std::string query;
    // Splits at the first "?": "/v1/admin/crash-reports?limit=5" leaves the query "limit=5". The
    // query must be copied out before resize cuts it off.
    if (auto q = path.find('?'); q != std::string::npos) {
        query = path.substr(q + 1);
        path.resize(q);
    }
    // A parsed body takes many times its size: the large bodies handled at once are held to a
    // budget. Small ones are not, so they never queue behind large ones; the workers bound them.
    std::optional<Core::ByteBudget::Share> share;
    // The share is declared outside this block so that it lives until Handle returns. Declared
    // inside, it would be gone before Route parses the body, and the budget would hold nothing
    // back.
    if (request.Body.size() > Core::Limits::SmallBodyBytes) {
        share.emplace(_bodies, request.Body.size(),
                      std::chrono::milliseconds(_services.Limits.ParseWaitMillis));
        if (!share->Held()) {
            auto answer = Error(ErrorStatus::Unavailable, "The server is busy; try again");
            answer.Headers.emplace_back("Retry-After", "1");
            return answer;
        }
    }
    try {
        if (request.Method == "HEAD") {
            // A GET whose answer the network layer sends without its body.
            HttpRequest get = request;
            // Route compares the method with "GET", so the change is made on a copy; the log lines
            // below still show HEAD.
            get.Method = "GET";
            return Route(get, path, query);
        }
        return Route(request, path, query);
    } catch (const ApiError& e) {
        return Error(e.Status, e.what());
    } catch (const Store::StoreError& e) {
        // Internal and Unavailable failures are logged with their details while the client gets a
        // fixed text. Other store errors concern the request itself, so their message is passed
        // on.
        auto status = Core::StatusFromStoreError(e.Code);
        if (status == ErrorStatus::Internal || status == ErrorStatus::Unavailable) {
            spdlog::error("Store failure on {} {}: {}", request.Method, path, e.what());
            return Error(status,
                         status == ErrorStatus::Internal ? "Internal error" : "The store is unavailable");
        }
        return Error(status, e.what());
    } catch (const std::exception& e) {
        // Whatever else is thrown, such as an error from the JSON library, ends here: details go
        // to the log, a fixed text to the client.
        spdlog::error("Failure on {} {}: {}", request.Method, path, e.what());
        return Error(ErrorStatus::Internal, "Internal error");
    }
}

// The order of the tests matters. Endpoints that need no user come first, admin paths next, then
// unknown paths are turned away, and only after that is a token required. So an unknown path
// answers NotFound even without a token.
HttpResponse ApiRouter::Route(const HttpRequest& request, const std::string& path, const std::string& query) {
    const std::string& method = request.Method;
    if (path == "/v1/health" && method == "GET") {
        return JsonResponse(Json{{"status", "ok"}, {"store", _services.Store.Kind()}});
    }
    if (path == "/v1/config" && method == "GET") {
        return JsonResponse(Json{{"parameters", _services.Parameters.All()}});
    }
    if (StartsWith(path, "/v1/storage/") && method == "GET") {
        std::string rest = path.substr(std::string("/v1/storage/").size());
        // The first part names the folder and the remainder the object: "news/a1.png" is split at
        // 4 into "news" and "a1.png". This matches the "news/ID.ext" paths that
        // AdminCommands::PostNews stores.
        auto slash = rest.find('/');
        if (slash == std::string::npos) {
            throw ApiError(ErrorStatus::NotFound, "No such object");
        }
        auto file = _services.Storage.Read(rest.substr(0, slash), rest.substr(slash + 1));
        HttpResponse response;
        response.ContentType = file.ContentType;
        response.Body = std::move(file.Bytes);
        // Tells browsers to keep to the content type above instead of guessing one from the bytes.
        response.Headers.emplace_back("X-Content-Type-Options", "nosniff");
        // Pictures are shown, never run: an SVG served from here cannot script anything.
        response.Headers.emplace_back("Content-Security-Policy",
                                      "default-src 'none'; style-src 'unsafe-inline'; sandbox");
        // Caches may keep a picture for 300 seconds, so one replaced under the same name can still
        // show its old content for five minutes.
        response.Headers.emplace_back("Cache-Control", "public, max-age=300");
        return response;
    }
    if (path == "/v1/auth/anonymous" && method == "POST") {
        return SignIn(request);
    }
    // Must stay ahead of RequireUser: operators identify themselves with the admin key and need no
    // user token.
    if (StartsWith(path, "/v1/admin/")) {
        return AdminEndpoint(request, path.substr(std::string("/v1/admin/").size()), query);
    }
    // Looks at the path only, not the method. A GET of /v1/query therefore passes, fails with
    // Unauthenticated if there is no valid token, and otherwise reaches the NotFound at the end. A
    // new signed-in endpoint must be added here as well as below.
    bool known = path == "/v1/auth/me" || StartsWith(path, "/v1/documents/") || path == "/v1/query" ||
                 StartsWith(path, "/v1/functions/") || path == "/v1/crash-reports" ||
                 path == "/v1/messaging/token";
    if (!known) {
        throw ApiError(ErrorStatus::NotFound, fmt::format("No endpoint {} {}", method, path));
    }
    std::string callerId = RequireUser(request);
    if (path == "/v1/auth/me" && method == "GET") {
        return JsonResponse(Json{{"userId", callerId}});
    }
    // Taken for any method; Documents sorts out the methods itself.
    if (StartsWith(path, "/v1/documents/")) {
        return Documents(request, callerId, path.substr(std::string("/v1/documents/").size()));
    }
    if (path == "/v1/query" && method == "POST") {
        return Query(callerId, ParseObjectBody(request));
    }
    if (StartsWith(path, "/v1/functions/") && method == "POST") {
        std::string name = path.substr(std::string("/v1/functions/").size());
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"data"});
        // A call without "data" gets an empty object, while an explicit null stays null. The value
        // is validated before Invoke, so a function does not start on data that fails the check.
        Core::FunctionCall call{callerId, body.contains("data") ? body["data"] : Json::object()};
        Core::DocumentData::ValidateValue(call.Data);
        return JsonResponse(Json{{"result", _services.Functions.Invoke(name, call)}});
    }
    if (path == "/v1/crash-reports" && method == "POST") {
        _services.CrashReports.Record(callerId, ParseObjectBody(request));
        return JsonResponse(Json::object());
    }
    if (path == "/v1/messaging/token" && method == "POST") {
        return JsonResponse(Json{{"token", _services.Messaging.IssueToken(callerId)}});
    }
    throw ApiError(ErrorStatus::NotFound, fmt::format("No endpoint {} {}", method, path));
}

// What the rest of the path must name depends on the method: a collection for POST, where the id
// is not known yet, and a document otherwise. The caller's id goes into each service call.
HttpResponse ApiRouter::Documents(const HttpRequest& request, const std::string& callerId,
                                  const std::string& rest) {
    const std::string& method = request.Method;
    auto& documents = _services.Documents;
    if (method == "POST") {
        auto collection = ResourcePath::Collection(rest);
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"data"});
        auto result = documents.Add(callerId, collection, Member(body, "data"));
        // The caller did not choose the id, so it is taken from the path in the result and sent
        // back.
        return JsonResponse(Json{{"id", ResourcePath::Document(result.Path).Id()},
                                 {"version", result.Version},
                                 {"updateTime", result.UpdateTime}});
    }
    auto path = ResourcePath::Document(rest);
    if (method == "GET") {
        return JsonResponse(DocumentAnswer(documents.Get(callerId, path)));
    }
    // PUT takes the document under "data", PATCH takes field paths under "updates". Mixing them up
    // is an error: a PATCH with "data" is refused as an unknown member.
    if (method == "PUT") {
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"data"});
        return JsonResponse(WriteAnswer(documents.Set(callerId, path, Member(body, "data"))));
    }
    if (method == "PATCH") {
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"updates"});
        return JsonResponse(WriteAnswer(documents.Update(callerId, path, Member(body, "updates"))));
    }
    if (method == "DELETE") {
        return JsonResponse(WriteAnswer(documents.Delete(callerId, path)));
    }
    throw ApiError(ErrorStatus::NotFound, fmt::format("No endpoint {} /v1/documents/...", method));
}

// The query holds its collection as text, so it is parsed again into the path type that RunQuery
// takes. Each result carries only the document's id, as the client already knows the collection.
HttpResponse ApiRouter::Query(const std::string& callerId, const Json& body) {
    Store::Query query = ParseQuery(body);
    auto collection = ResourcePath::Collection(query.Collection);
    Json documents = Json::array();
    for (const auto& doc : _services.Documents.RunQuery(callerId, collection, query)) {
        documents.push_back(Json{{"id", ResourcePath::Document(doc.Path).Id()},
                                 {"data", doc.Data},
                                 {"updateTime", doc.UpdateTime},
                                 {"version", doc.Version}});
    }
    return JsonResponse(Json{{"documents", std::move(documents)}});
}

HttpResponse ApiRouter::AdminEndpoint(const HttpRequest& request, const std::string& rest,
                                      const std::string& query) {
    // Without a configured key the operator endpoints do not exist at all.
    if (_services.AdminKey.empty()) {
        throw ApiError(ErrorStatus::NotFound,
                       fmt::format("No endpoint {} /v1/admin/{}", request.Method, rest));
    }
    // Both key checks come before the path is looked at, so the answer to a wrong key is the same
    // for each admin path. A request without a key is refused before any comparison.
    if (request.AdminKey.empty() || !Core::Hashing::SecretsEqual(request.AdminKey, _services.AdminKey)) {
        throw ApiError(ErrorStatus::PermissionDenied, "A valid admin key is required");
    }
    auto& admin = _services.Admin;
    if (rest == "parameters" && request.Method == "POST") {
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"name", "value"});
        // Member has shown that both names are there before they are read with [] below; on this
        // non-const object, [] would insert a null for a missing name.
        if (!Member(body, "name").is_string() || !Member(body, "value").is_string()) {
            throw ApiError(ErrorStatus::InvalidArgument, "\"name\" and \"value\" are texts");
        }
        admin.SetParameter(body["name"].get<std::string>(), body["value"].get<std::string>());
        return JsonResponse(Json::object());
    }
    if (rest == "news" && request.Method == "POST") {
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"id", "title", "body", "imagePath"});
        // Picture is never set from a request: over HTTP an image can only be named by
        // "imagePath". Without "id" the field stays empty and PostNews makes a new one.
        Admin::NewsPost post;
        if (body.contains("id")) {
            // A throw may stand as one branch of a conditional; the expression then has the type
            // of the other branch, a string.
            post.Id = body["id"].is_string()
                          ? body["id"].get<std::string>()
                          : throw ApiError(ErrorStatus::InvalidArgument, "\"id\" is a text");
        }
        // Fills one of the two language maps, and Member makes both "title" and "body" required.
        // Only the shape is checked here; PostNews checks the codes and that both maps have the
        // same ones.
        auto texts = [&](const char* key, std::map<std::string, std::string>& into) {
            const Json& map = Member(body, key);
            if (!map.is_object()) {
                throw ApiError(ErrorStatus::InvalidArgument,
                               fmt::format("\"{}\" maps language codes to texts", key));
            }
            for (const auto& [code, text] : map.items()) {
                if (!text.is_string()) {
                    throw ApiError(ErrorStatus::InvalidArgument,
                                   fmt::format("\"{}\" maps language codes to texts", key));
                }
                into[code] = text.get<std::string>();
            }
        };
        texts("title", post.Titles);
        texts("body", post.Bodies);
        if (body.contains("imagePath")) {
            if (!body["imagePath"].is_string()) {
                throw ApiError(ErrorStatus::InvalidArgument, "\"imagePath\" is a text");
            }
            post.ImagePath = body["imagePath"].get<std::string>();
        }
        return JsonResponse(Json{{"id", admin.PostNews(post)}});
    }
    if (rest == "push" && request.Method == "POST") {
        Json body = ParseObjectBody(request);
        AllowOnlyKeys(body, {"playerId", "title", "body", "data"});
        if (!Member(body, "playerId").is_string()) {
            throw ApiError(ErrorStatus::InvalidArgument, "\"playerId\" is a text");
        }
        // The recipient is removed from a copy, because body is still needed for "playerId" in the
        // next call. The message keeps just the other permitted members.
        Json message = body;
        message.erase("playerId");
        return JsonResponse(Json{{"id", admin.Push(body["playerId"].get<std::string>(), message)}});
    }
    if (rest == "crash-reports" && request.Method == "GET") {
        std::string limitText = QueryValue(query, "limit");
        int limit = 20;
        if (!limitText.empty()) {
            try {
                // stoi stops at the first character that does not fit, so "20abc" gives 20 with
                // used 2 of 5 and must be refused by hand. That throw, "abc" and a number too big
                // for int all end in the same error. The range of 1 to 1000 is checked by
                // AdminCommands::CrashReports.
                std::size_t used = 0;
                limit = std::stoi(limitText, &used);
                if (used != limitText.size()) {
                    throw std::invalid_argument("trailing");
                }
            } catch (const std::exception&) {
                throw ApiError(ErrorStatus::InvalidArgument, "\"limit\" must be an integer");
            }
        }
        Json reports = Json::array();
        // The list is a temporary that lives as long as the loop, so its reports can be moved out
        // instead of copied.
        for (auto& report : admin.CrashReports(limit)) {
            reports.push_back(std::move(report));
        }
        return JsonResponse(Json{{"reports", std::move(reports)}});
    }
    // Reached with a valid key when the path is unknown or is used with the wrong method.
    throw ApiError(ErrorStatus::NotFound, fmt::format("No endpoint {} /v1/admin/{}", request.Method, rest));
}

}  // namespace Whitmoor::Server::Api
