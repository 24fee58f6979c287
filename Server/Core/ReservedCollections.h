#pragma once
// Collections the server keeps for itself. Their names start with "_", which the access rules
// never let a client reach.
namespace Whitmoor::Server::Core {

struct ReservedCollections {
    static constexpr const char* Users = "_users";
    static constexpr const char* Tokens = "_tokens";
    static constexpr const char* Config = "_config";
    static constexpr const char* CrashReports = "_crashReports";
    static constexpr const char* CrashReportCounter = "_crashReportCounter";
    static constexpr const char* Messages = "_messages";
    static constexpr const char* MessagingTokens = "_messagingTokens";
    // One per player: the documents they created in collections with a quota, by collection.
    static constexpr const char* Quotas = "_quotas";
};

}  // namespace Whitmoor::Server::Core
