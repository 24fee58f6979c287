// whitmoor-bench-game: many simulated rank matches at once against a server with the game module
// (run in a child process, so the players' work shares neither its threads nor its heap). Players
// sign in, queue, are grouped by the matchmaker, join, heartbeat, move
// when it is their turn (a uniform legal move after a think time), vote, and end with the server's
// result. Reports matches per second and the time from a move's write to the moment every
// participant's listener has the new version (p50, p99, max).
#include <utility>
// <utility> before Asio: Boost 1.74 forgets it.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Api/WhitmoorServer.h"
#include "Server/Core/ServerConfig.h"
#include "Server/Game/GameModule.h"
#include "Server/Game/MoveValidator.h"
#include "Server/Store/SqliteDocumentStore.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// The defaults make 1000 matches of 6 players, so 6000 players share 256 connections, about 23 on
// each.
struct Options {
    int Matches = 1000;
    int PlayersPerMatch = 6;
    int ThinkMs = 1000;
    int HeartbeatMs = 5000;
    int Lanes = 256;
    // Half the machine: with fewer, the players' own parsing delays the snapshots they time.
    int DriverThreads = std::clamp(static_cast<int>((std::thread::hardware_concurrency() + 1) / 2), 4, 16);
    // The server's own defaults unless told otherwise.
    int ServerIoThreads = Whitmoor::Server::Core::ServerConfig{}.IoThreads;
    int ServerWorkers = Whitmoor::Server::Core::ServerConfig{}.WorkerThreads;
    int TimeoutSeconds = 900;
    std::string Store;
    bool SqliteNormalSync = false;
    int LoopMs = 1000;
    // Any negative value means a load run; 0 or more makes main only serve.
    int ServePort = -1;
    // 0 leaves the per-span lines out of the report.
    int TimelineSeconds = 0;
};

// SentAt is taken just before the request is written and AnsweredAt once the whole response is
// read, so time spent queued in a lane is in neither.
struct Reply {
    int Status = 0;
    std::string Body;
    Clock::time_point SentAt;
    Clock::time_point AnsweredAt;
};

// What every player reports; read once at the end.
class Stats {
public:
    // A move's write went out at sentAt and became version of match.
    void Wrote(const std::string& match, std::int64_t version, Clock::time_point sentAt) {
        std::lock_guard lock(_mutex);
        // The reply to a write and the snapshots it causes arrive on different connections in
        // either order. Whichever comes first creates the entry, and the other fills in the rest.
        _versions[match][version].SentAt = sentAt;
        ++Moves;
    }
    void Received(const std::string& match, std::int64_t version, Clock::time_point at) {
        std::lock_guard lock(_mutex);
        // No player is recorded, only the number of calls, so a version counts as seen by all once
        // there have been as many calls as participants.
        auto& entry = _versions[match][version];
        // Players report from several threads and may take the lock in another order than their
        // times, hence the maximum rather than the last value.
        entry.LastReceived = std::max(entry.LastReceived, at);
        ++entry.Receivers;
    }
    void Ended(const std::string& match) {
        std::lock_guard lock(_mutex);
        // Each participant may report the same end. Only the first report of a match moves
        // _lastEnd, so the run's length does not grow with the later ones.
        if (_ended.insert(match).second) {
            _lastEnd = Clock::now();
        }
    }
    std::size_t EndedCount() {
        std::lock_guard lock(_mutex);
        return _ended.size();
    }
    Clock::time_point LastEnd() {
        std::lock_guard lock(_mutex);
        return _lastEnd;
    }
    // Milliseconds from each move's write (made after from) until every participant had it.
    std::vector<double> MoveLatencies(int participants, std::size_t& incomplete,
                                      Clock::time_point from = {}) {
        std::lock_guard lock(_mutex);
        std::vector<double> latencies;
        incomplete = 0;
        for (const auto& [match, versions] : _versions) {
            for (const auto& [version, entry] : versions) {
                // Only a move's reply sets SentAt, so versions that came about otherwise, such as
                // by a join or a vote, are skipped here. The default from is the zero time point
                // and lets every write through.
                if (entry.SentAt == Clock::time_point{} || entry.SentAt < from) {
                    continue;
                }
                // LastReceived is not final until everybody has the version, so such a move would
                // look too fast. It is counted in incomplete instead of entering the latencies.
                if (entry.Receivers < participants) {
                    ++incomplete;
                    continue;
                }
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(entry.LastReceived - entry.SentAt).count());
            }
        }
        return latencies;
    }

    // Like MoveLatencies, by the span of the run (counted from start) in which each write went out.
    std::map<int, std::vector<double>> MoveLatenciesBySpan(int participants, Clock::time_point start,
                                                           std::chrono::seconds span) {
        std::lock_guard lock(_mutex);
        std::map<int, std::vector<double>> spans;
        for (const auto& [match, versions] : _versions) {
            for (const auto& [version, entry] : versions) {
                if (entry.SentAt == Clock::time_point{} || entry.Receivers < participants) {
                    continue;
                }
                // Dividing two durations gives a whole number: with a span of 10 s, a write 25.3 s
                // after start falls in bucket 2, the span from 20 to 30 s.
                const auto bucket = static_cast<int>((entry.SentAt - start) / span);
                spans[bucket].push_back(
                    std::chrono::duration<double, std::milli>(entry.LastReceived - entry.SentAt).count());
            }
        }
        return spans;
    }

    // How long the server took to answer a request of a kind ("move", "heartbeat", ...).
    void Answered(const std::string& kind, const Reply& reply) {
        std::lock_guard lock(_mutex);
        // The latest answer to a join marks the start of the steady part of the run, which Run
        // reads through LastJoin.
        if (kind == "join") {
            _lastJoin = std::max(_lastJoin, reply.AnsweredAt);
        }
        // The status plays no part here, so the times of refused requests are counted too.
        _answers[kind].push_back(
            std::chrono::duration<double, std::milli>(reply.AnsweredAt - reply.SentAt).count());
    }
    // When the last player had joined: every match is under way from then on.
    Clock::time_point LastJoin() {
        std::lock_guard lock(_mutex);
        return _lastJoin;
    }
    std::map<std::string, std::vector<double>> Answers() {
        std::lock_guard lock(_mutex);
        // The caller gets a copy, which it can sort without holding the lock.
        return _answers;
    }

    // The counters are atomic because players raise them from their own strands, and Run reads
    // Failures while the players are still working.
    std::atomic<std::int64_t> Moves{0};
    std::atomic<std::int64_t> Refused{0};
    std::atomic<std::int64_t> Heartbeats{0};
    std::atomic<std::int64_t> Failures{0};

private:
    // A zero SentAt means that no move is known to have made this version; the latency methods
    // rely on that to skip it.
    struct Entry {
        Clock::time_point SentAt{};
        Clock::time_point LastReceived{};
        int Receivers = 0;
    };
    std::mutex _mutex;
    std::unordered_map<std::string, std::map<std::int64_t, Entry>> _versions;
    std::set<std::string> _ended;
    Clock::time_point _lastEnd{};
    std::map<std::string, std::vector<double>> _answers;
    Clock::time_point _lastJoin{};
};

// An empty Token sends no authorization header, and Done may be empty. Done runs on the lane's
// strand and holds up the lane's next request, so it should be short and leave a player's state to
// the player's own strand.
struct Request {
    http::verb Method;
    std::string Target;
    std::string Body;
    std::string Token;
    std::function<void(const Reply&)> Done;
};

// One kept-alive HTTP connection shared by many players; requests go out one at a time, in order.
// Players share lanes so that thousands of them fit in the process's file limit.
class HttpLane {
public:
    HttpLane(asio::io_context& io, tcp::endpoint endpoint)
        : _strand(asio::make_strand(io)), _endpoint(endpoint), _wake(_strand) {}

    // The caller passes the lane's own shared pointer, which the coroutine then holds. The loop
    // does not begin until some thread runs the io_context.
    void Start(const std::shared_ptr<HttpLane>& self) { asio::co_spawn(_strand, Run(self), asio::detached); }
    void Submit(Request request) {
        // Players call this from other strands; posting makes the lane's strand the only one to
        // touch _queue and _wake, so neither needs a lock.
        asio::post(_strand, [this, request = std::move(request)]() mutable {
            _queue.push_back(std::move(request));
            // This ends the idle wait early. If the loop is busy with a request there is no wait
            // to cancel, and it finds the new entry when it next looks at the queue.
            _wake.cancel();
        });
    }

private:
    // self keeps the lane alive while its loop runs.
    asio::awaitable<void> Run([[maybe_unused]] std::shared_ptr<HttpLane> self) {
        beast::tcp_stream stream(_strand);
        co_await stream.async_connect(_endpoint, asio::use_awaitable);
        stream.socket().set_option(tcp::no_delay(true));
        // The buffer outlives a single request because a read may take in more bytes than one
        // response needs, and those belong to the next read.
        beast::flat_buffer buffer;
        while (true) {
            if (_queue.empty()) {
                // The hour is only an upper bound. When it runs out the loop looks at the queue
                // again and goes back to waiting.
                _wake.expires_after(std::chrono::hours(1));
                beast::error_code ec;
                // Cancelling is the normal way to be woken, so its error goes into ec. Thrown
                // instead, it would leave the loop and end the lane.
                co_await _wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            Request request = std::move(_queue.front());
            _queue.pop_front();
            http::request<http::string_body> message{request.Method, request.Target, 11};
            message.set(http::field::host, "127.0.0.1");
            if (!request.Token.empty()) {
                message.set(http::field::authorization, "Bearer " + request.Token);
            }
            message.set(http::field::content_type, "application/json");
            message.body() = std::move(request.Body);
            message.keep_alive(true);
            message.prepare_payload();
            Reply reply;
            // The clock starts only when the request's turn has come, so waiting behind other
            // players' requests is not charged to the server.
            reply.SentAt = Clock::now();
            co_await http::async_write(stream, message, asio::use_awaitable);
            http::response<http::string_body> response;
            // The next request is not written before this response is complete, so answers always
            // match the request they are timed for.
            co_await http::async_read(stream, buffer, response, asio::use_awaitable);
            reply.AnsweredAt = Clock::now();
            reply.Status = response.result_int();
            reply.Body = std::move(response.body());
            if (request.Done) {
                request.Done(reply);
            }
        }
    }

    asio::strand<asio::io_context::executor_type> _strand;
    tcp::endpoint _endpoint;
    asio::steady_timer _wake;
    std::deque<Request> _queue;
};

// The result refers into data, or to a shared empty string when the phase is missing or not a
// string. Copy it if it has to outlive data, as OnMatch does.
const std::string& PhaseOf(const Json& data) {
    static const std::string none;
    const auto it = data.find("phase");
    return it != data.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

// One simulated player: its own listen socket, requests through a shared lane, and its state, all
// handled on its own strand.
class Player : public std::enable_shared_from_this<Player> {
public:
    // The lane, stats and options are kept by reference and must outlive the player's work. The
    // seed fixes the player's own sequence of random draws.
    Player(asio::io_context& io, tcp::endpoint endpoint, HttpLane& lane, Stats& stats, const Options& options,
           std::uint64_t seed)
        : _strand(asio::make_strand(io)),
          _endpoint(endpoint),
          _lane(lane),
          _stats(stats),
          _options(options),
          _ws(_strand),
          _think(_strand),
          _heartbeat(_strand),
          _random(Whitmoor::Scripts::Common::Random::MakeSeededRandom(seed)) {}

    // This sets off a chain in which each step starts the next: sign-in, ticket, listening, and
    // then moves and votes driven by match snapshots. The player must already be owned by a
    // shared_ptr, since each callback holds one to keep it alive.
    void Start() {
        auto self = shared_from_this();
        _lane.Submit({http::verb::post, "/v1/auth/anonymous", "", "", [self](const Reply& reply) {
                          // The reply arrives on the lane's strand, so it is posted to the
                          // player's strand, where its state may be changed.
                          asio::post(self->_strand, [self, reply] { self->SignedIn(reply); });
                      }});
    }
    bool Done() const { return _done; }

private:
    void Fail(const std::string& what) {
        // One failure is enough to end the whole run, since Run stops waiting as soon as the
        // counter leaves 0.
        ++_stats.Failures;
        spdlog::error("player {}: {}", _id, what);
        _done = true;
    }

    void SignedIn(const Reply& reply) {
        if (reply.Status != 200) {
            return Fail("sign-in failed: " + reply.Body);
        }
        const auto body = Json::parse(reply.Body);
        _id = body["userId"];
        _token = body["token"];
        auto self = shared_from_this();
        const Json data{
            {"data", {{"type", "Rank"}, {"version", "1.0.0"}, {"season", 0}, {"isUsedJackTicket", false}}}};
        _lane.Submit({http::verb::post, "/v1/functions/v1CreateTicket", data.dump(), _token,
                      [self](const Reply& reply) {
                          asio::post(self->_strand, [self, reply] { self->Queued(reply); });
                      }});
    }

    void Queued(const Reply& reply) {
        if (reply.Status != 200) {
            return Fail("ticket failed: " + reply.Body);
        }
        // The pool's id and the player's own id form the path of the ticket document, where the
        // match id will appear.
        const std::string pool = Json::parse(reply.Body)["result"]["matchTicketPoolId"];
        asio::co_spawn(_strand,
                       Listen(shared_from_this(), "matchTicketPools/" + pool + "/matchTickets/" + _id),
                       [self = shared_from_this()](std::exception_ptr error) {
                           // An exception from the listener ends up here. Once the player is done,
                           // a broken connection no longer matters and is not counted as a
                           // failure.
                           if (error && !self->_done) {
                               try {
                                   std::rethrow_exception(error);
                               } catch (const std::exception& e) {
                                   self->Fail(std::string("listener: ") + e.what());
                               }
                           }
                       });
    }

    // self keeps the player alive while it listens.
    asio::awaitable<void> Listen([[maybe_unused]] std::shared_ptr<Player> self, std::string ticketPath) {
        co_await beast::get_lowest_layer(_ws).async_connect(_endpoint, asio::use_awaitable);
        beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true));
        // The socket can be quiet for a long time between snapshots, so the stream gets no
        // deadline.
        beast::get_lowest_layer(_ws).expires_never();
        // The token goes into the HTTP request that opens the websocket; the messages after it
        // carry none.
        _ws.set_option(websocket::stream_base::decorator([token = _token](websocket::request_type& request) {
            request.set(http::field::authorization, "Bearer " + token);
        }));
        co_await _ws.async_handshake("127.0.0.1", "/v1/listen", asio::use_awaitable);
        const std::string listenTicket = Json{{"op", "listen"}, {"id", 1}, {"path", ticketPath}}.dump();
        co_await Send(listenTicket);
        beast::flat_buffer buffer;
        while (!_done) {
            // Without this the next read would append to the previous message and the parser would
            // see both as one text.
            buffer.clear();
            co_await _ws.async_read(buffer, asio::use_awaitable);
            // Taken before parsing, so that the driver's own JSON work is not part of the measured
            // latency.
            const auto receivedAt = Clock::now();
            auto message = Json::parse(beast::buffers_to_string(buffer.data()));
            const std::string op = message.value("op", "");
            if (op == "error") {
                Fail("listen refused: " + message.dump());
                break;
            }
            if (op != "snapshot" || !message.value("exists", false)) {
                continue;
            }
            // Id 1 is the ticket and id 2 the match, as given in the listen messages; a snapshot
            // names the one it belongs to.
            if (message["id"] == 1) {
                const std::string matchId = message["data"].value("matchId", "");
                // Further ticket snapshots may arrive before the unlisten takes effect. Testing
                // _matchId keeps them from joining again and starting a second chain of
                // heartbeats.
                if (!matchId.empty() && _matchId.empty()) {
                    _matchId = matchId;
                    const std::string unlisten = Json{{"op", "unlisten"}, {"id", 1}}.dump();
                    co_await Send(unlisten);
                    const std::string listenMatch =
                        Json{{"op", "listen"}, {"id", 2}, {"path", "matches/" + matchId}}.dump();
                    // The listen message is written out before the join is submitted on the other
                    // connection.
                    co_await Send(listenMatch);
                    Submit("join", http::verb::patch, "/v1/documents/matches/" + matchId,
                           Json{{"updates", {{"players." + _id + ".isJoined", true}}}}, nullptr);
                    StartHeartbeats(true);
                }
                continue;
            }
            const std::int64_t version = message["version"];
            // Every match snapshot is reported, whoever's turn it is, because a move counts as
            // delivered only when all participants have it.
            _stats.Received(_matchId, version, receivedAt);
            OnMatch(version, std::move(message["data"]));
        }
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    asio::awaitable<void> Send(const std::string& text) {
        // The text is not copied, so it has to stay alive until the write completes. The callers
        // keep it in a local of their own coroutine.
        co_await _ws.async_write(asio::buffer(text), asio::use_awaitable);
    }

    void Submit(const char* kind, http::verb method, const std::string& target, const Json& body,
                std::function<void(const Reply&)> done) {
        // The callback keeps kind as a bare pointer, so pass a string literal or something else
        // that outlives the request.
        auto self = shared_from_this();
        _lane.Submit(
            {method, target, body.dump(), _token, [self, kind, done = std::move(done)](const Reply& reply) {
                 // Recorded directly on the lane's strand, since Stats has its own lock.
                 self->_stats.Answered(kind, reply);
                 asio::post(self->_strand, [self, done, reply] {
                     // A refusal (403 or 412) is only counted and the run goes on. Any other
                     // status than 200 is a failure, which ends the run.
                     if (reply.Status == 403 || reply.Status == 412) {
                         ++self->_stats.Refused;
                     } else if (reply.Status != 200) {
                         ++self->_stats.Failures;
                         spdlog::warn("request failed: {} {}", reply.Status, reply.Body);
                     }
                     // done runs for every status, so a caller that needs success has to test for
                     // it, as the move's callback does.
                     if (done) {
                         done(reply);
                     }
                 });
             }});
    }

    // The first heartbeat goes out at a random point of the interval: clients start their timers
    // when their own match scene opens, not all at the same instant.
    void StartHeartbeats(bool first = false) {
        // Only the first delay is random. Later ones use the full interval, so the players stay
        // spread out as they began.
        const int delay = first ? _random->Range(1, _options.HeartbeatMs + 1) : _options.HeartbeatMs;
        _heartbeat.expires_after(std::chrono::milliseconds(delay));
        _heartbeat.async_wait([self = shared_from_this()](beast::error_code ec) {
            // Cancelling sets ec, but a timer that had already fired when it was cancelled arrives
            // without an error; _done stops that one.
            if (ec || self->_done) {
                return;
            }
            ++self->_stats.Heartbeats;
            self->Submit("heartbeat", http::verb::patch, "/v1/documents/connectionStatus/" + self->_matchId,
                         Json{{"updates",
                               {{"players." + self->_id + ".updatedAt", {{"$serverTimestamp", true}}},
                                {"players." + self->_id + ".matchPhase",
                                 self->_phase.empty() ? "Midday" : self->_phase}}}},
                         nullptr);
            // The next wait begins at once, without waiting for the answer, so a slow server does
            // not stretch the interval.
            self->StartHeartbeats();
        });
    }

    void OnMatch(std::int64_t version, Json data) {
        // Updated for every snapshot, before anything can return early, so that a pause still
        // running for an older version finds itself outdated.
        _latestVersion = version;
        _phase = PhaseOf(data);
        if (_phase == "Result" || data.value("isInvalid", false)) {
            // The end is reported first and the timers are cancelled after it. Setting _done also
            // lets the loop in Listen finish and close the socket.
            _stats.Ended(_matchId);
            _done = true;
            _heartbeat.cancel();
            _think.cancel();
            return;
        }
        const bool allJoined = std::all_of(data["players"].begin(), data["players"].end(),
                                           [](const Json& seat) { return seat.value("isJoined", false); });
        // Until every seat has joined nobody moves. The snapshot of the last join then starts the
        // play.
        if (!allJoined) {
            return;
        }
        // In the final vote every player acts, once each, without regard to turns. In the other
        // phases only the player named by turnPlayerId does.
        const bool myTurn = _phase == "FinalVote" ? !_voted : data.value("turnPlayerId", "") == _id;
        // Each version is scheduled at most once, so the same snapshot delivered again does not
        // restart the pause.
        if (!myTurn || _scheduled == version) {
            return;
        }
        _scheduled = version;
        _latest = std::move(data);
        // Setting a new time cancels a wait still pending. In the final vote a newer version, such
        // as one made by another player's vote, therefore starts the pause again for a player who
        // has not voted.
        _think.expires_after(std::chrono::milliseconds(_options.ThinkMs));
        _think.async_wait([self = shared_from_this(), version](beast::error_code ec) {
            // A wait that had already ended when a newer snapshot came in is caught by the version
            // test, so Act does not work from an outdated state.
            if (!ec && !self->_done && self->_latestVersion == version) {
                self->Act();
            }
        });
    }

    void Act() {
        using Whitmoor::Scripts::Match::Entities::MatchFromDocument;
        using Whitmoor::Scripts::Match::Entities::ToDocument;
        const auto match = MatchFromDocument(_latest);
        if (_phase == "FinalVote") {
            std::vector<std::string> others;
            for (const auto& [id, seat] : match.Players) {
                if (id != _id) {
                    others.push_back(id);
                }
            }
            // Set before the request goes out. A snapshot that arrives ahead of the answer would
            // otherwise lead to a second vote.
            _voted = true;
            const auto& voted =
                others[static_cast<std::size_t>(_random->Range(0, static_cast<int>(others.size())))];
            Submit("final vote", http::verb::patch, "/v1/documents/matches/" + _matchId,
                   Json{{"updates", {{"finalVotes." + _id, {{"voterId", _id}, {"votedId", voted}}}}}},
                   nullptr);
            return;
        }
        // The validator returns whole match states rather than moves, so picking one and writing
        // it as the new document is the move.
        const auto states = Whitmoor::Server::Game::MoveValidator::LegalNextStates(match);
        // With no legal state the player does nothing and waits for the next version.
        if (states.empty()) {
            return;
        }
        const auto& next =
            states[static_cast<std::size_t>(_random->Range(0, static_cast<int>(states.size())))];
        Submit("move", http::verb::put, "/v1/documents/matches/" + _matchId, Json{{"data", ToDocument(next)}},
               [self = shared_from_this()](const Reply& reply) {
                   if (reply.Status == 200) {
                       // The version in the answer is the same number that the participants'
                       // snapshots carry, which is how Stats pairs the write with its deliveries.
                       // Only accepted moves get here.
                       self->_stats.Wrote(self->_matchId, Json::parse(reply.Body)["version"], reply.SentAt);
                   }
               });
    }

    // Declared before the socket and the timers because they are built from it, and members are
    // initialised in the order of declaration.
    asio::strand<asio::io_context::executor_type> _strand;
    tcp::endpoint _endpoint;
    HttpLane& _lane;
    Stats& _stats;
    const Options& _options;
    websocket::stream<beast::tcp_stream> _ws;
    asio::steady_timer _think;
    asio::steady_timer _heartbeat;
    std::unique_ptr<Whitmoor::Scripts::Common::Random::IRandomSource> _random;
    std::string _id;
    std::string _token;
    std::string _matchId;
    std::string _phase;
    // The state Act will work from. It is replaced only when this player is due to act, whereas
    // _latestVersion follows every match snapshot.
    Json _latest;
    std::int64_t _latestVersion = -1;
    // The version for which a move or vote was last scheduled; -1 until the first.
    std::int64_t _scheduled = -1;
    bool _voted = false;
    std::atomic<bool> _done{false};
};

// Sorts the caller's vector in place, and Run depends on that when it takes the last element as
// the maximum. The index is cut down to a whole number without interpolation: for 200 values and p
// = 0.99, 0.99 * 199 = 197.01 picks index 197. An empty vector gives 0.
double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// The server with the game module, in a child process of its own so that the players' work does
// not share its threads, heap and file limit. Writes "PORT KIND" to portOut, then serves until
// stopIn closes.
[[noreturn]] void ServeInChild(const Options& options, const std::filesystem::path& folder, int portOut,
                               int stopIn) {
    int code = 0;
    try {
        Whitmoor::Server::Core::ServerConfig config;
        // Port 0 lets the system choose a free port; the real one comes back from Start and is
        // passed to the parent.
        config.Port = 0;
        config.DataFolder = folder;
        config.StoreUrl = options.Store.empty() ? "sqlite:" + (folder / "bench.db").string() : options.Store;
        config.IoThreads = options.ServerIoThreads;
        config.WorkerThreads = options.ServerWorkers;
        config.ResolveDefaults();
        std::unique_ptr<Whitmoor::Server::Store::IDocumentStore> store;
        // With a store given in the options, none is made here and the server receives a null
        // pointer along with the StoreUrl.
        if (options.Store.empty()) {
            Whitmoor::Server::Store::SqliteStoreOptions sqlite;
            if (options.SqliteNormalSync) {
                sqlite.Synchronous = Whitmoor::Server::Store::SqliteStoreOptions::SyncMode::Normal;
            }
            store = std::make_unique<Whitmoor::Server::Store::SqliteDocumentStore>(
                (folder / "bench.db").string(), sqlite);
        }
        Whitmoor::Server::Api::WhitmoorServer server(config, std::move(store));
        Whitmoor::Server::Game::GameSettings settings;
        settings.LoopInterval = std::chrono::milliseconds(options.LoopMs);
        Whitmoor::Server::Game::GameModule game(server, settings);
        const auto port = server.Start();
        game.Start();
        // The newline tells the parent that the line is complete, and the space separates the port
        // from the store's kind. It is written only after both server and game have started.
        const std::string hello = fmt::format("{} {}\n", port, server.Store().Kind());
        if (::write(portOut, hello.data(), hello.size()) < 0) {
            throw std::runtime_error("cannot tell the driver the port");
        }
        ::close(portOut);
        char byte;
        // The parent writes nothing to this pipe, so the read blocks until the parent's end
        // closes. That also happens if the parent dies, and the child is then not left running.
        while (::read(stopIn, &byte, 1) > 0) {
        }
        // The game module uses the server, so it is stopped first.
        game.Stop();
        server.Stop();
    } catch (const std::exception& e) {
        spdlog::error("bench server: {}", e.what());
        code = 1;
    }
    // Leaves without exit handlers or a flush of the stdio buffers, both of which the child
    // inherited from the parent through the fork.
    std::_Exit(code);
}

// Only a server with the game module, on a port of the caller's choosing, until SIGINT or SIGTERM:
// what a host needs to try the game's functions by hand before whitmoor-server itself runs them.
int Serve(const Options& options) {
    const auto folder = std::filesystem::temp_directory_path() /
                        fmt::format("whitmoor-bench-game-{}", std::random_device{}());
    // Only ServePort and Store are taken from the options; thread counts, loop interval and SQLite
    // sync mode stay at the server's own defaults.
    Whitmoor::Server::Core::ServerConfig config;
    config.Port = static_cast<std::uint16_t>(options.ServePort);
    config.DataFolder = folder;
    config.StoreUrl = options.Store.empty() ? "sqlite:" + (folder / "serve.db").string() : options.Store;
    config.ResolveDefaults();
    {
        // The inner block destroys the game and the server before the folder with the database is
        // removed.
        Whitmoor::Server::Api::WhitmoorServer server(config);
        Whitmoor::Server::Game::GameModule game(server);
        server.Start();
        game.Start();
        fmt::print("listening on {}\n", server.LocalUrl());
        // Output to a pipe is buffered in full, so without the flush a program waiting for the
        // address would not see it.
        std::fflush(stdout);
        server.RunUntilStopped();
        game.Stop();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// Starts the server process, plays the matches against it, prints the report and stops the server
// again. The result is 0 only if every match ended, nothing failed and the child exited with 0.
int Run(const Options& options) {
    const auto folder = std::filesystem::temp_directory_path() /
                        fmt::format("whitmoor-bench-game-{}", std::random_device{}());
    std::filesystem::create_directories(folder);
    int portPipe[2];
    int stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    // Fork before any thread exists in this process.
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot start the server process");
    }
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(stopPipe[1]);
        // Each side closes the pipe ends it does not use. If the child kept the write end of the
        // stop pipe, its own read there would never see the end.
        ServeInChild(options, folder, portPipe[1], stopPipe[0]);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);
    std::string hello;
    char c;
    // Reading stops at the newline or when the child exits without one, which shows as the end of
    // the stream because the parent has closed its own write end.
    while (::read(portPipe[0], &c, 1) == 1 && c != '\n') {
        hello += c;
    }
    ::close(portPipe[0]);
    int failures = 0;
    const auto space = hello.find(' ');
    if (space == std::string::npos) {
        ::close(stopPipe[1]);
        ::waitpid(child, nullptr, 0);
        throw std::runtime_error("the server process did not start");
    }
    // From "41873 KIND" the port is 41873 and the rest is only printed in the report.
    const auto port = static_cast<std::uint16_t>(std::stoi(hello.substr(0, space)));
    const std::string storeKind = hello.substr(space + 1);
    {
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);

        asio::io_context io;
        Stats stats;
        std::vector<std::shared_ptr<HttpLane>> lanes;
        for (int i = 0; i < options.Lanes; ++i) {
            lanes.push_back(std::make_shared<HttpLane>(io, endpoint));
            lanes.back()->Start(lanes.back());
        }
        const int playerCount = options.Matches * options.PlayersPerMatch;
        std::vector<std::shared_ptr<Player>> players;
        for (int i = 0; i < playerCount; ++i) {
            // Players are dealt to the lanes in turn: with 256 lanes, players 0 and 256 share the
            // first. Seeds start at 1 and are the same in every run.
            players.push_back(std::make_shared<Player>(io, endpoint,
                                                       *lanes[static_cast<std::size_t>(i % options.Lanes)],
                                                       stats, options, static_cast<std::uint64_t>(i) + 1));
        }
        std::vector<std::thread> threads;
        for (int i = 0; i < options.DriverThreads; ++i) {
            threads.emplace_back([&io] {
                // The guard keeps run from returning at a moment when no work is pending; the
                // threads end only through io.stop.
                auto guard = asio::make_work_guard(io);
                io.run();
            });
        }
        // The run's time includes sign-in and matchmaking, not just play.
        const auto started = Clock::now();
        for (auto& player : players) {
            player->Start();
        }
        const auto deadline = started + std::chrono::seconds(options.TimeoutSeconds);
        std::size_t reported = 0;
        // The wait ends when all matches have ended, at the deadline or at the first failure,
        // whichever comes first.
        while (stats.EndedCount() < static_cast<std::size_t>(options.Matches) && Clock::now() < deadline &&
               stats.Failures == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Progress is printed for about every tenth of the matches, so every 100 of 1000.
            // Below ten matches the maximum with 1 makes it every match.
            if (stats.EndedCount() >=
                reported + static_cast<std::size_t>(std::max(1, options.Matches / 10))) {
                reported = stats.EndedCount();
                fmt::print("  {} matches ended after {:.1f} s\n", reported,
                           std::chrono::duration<double>(Clock::now() - started).count());
                std::fflush(stdout);
            }
        }
        // Measured to the last newly ended match rather than to now, so the 200 ms steps of the
        // wait are not included.
        const double seconds = std::chrono::duration<double>(stats.LastEnd() - started).count();
        io.stop();
        for (auto& thread : threads) {
            // Once the threads are joined no player can change the stats, so the figures below
            // belong together.
            thread.join();
        }
        std::size_t incomplete = 0;
        auto latencies = stats.MoveLatencies(options.PlayersPerMatch, incomplete);
        const double p50 = Percentile(latencies, 0.5);
        const double p99 = Percentile(latencies, 0.99);
        // The Percentile calls above have sorted the vector, so the last element is the largest.
        const double max = latencies.empty() ? 0.0 : latencies.back();
        std::size_t steadyIncomplete = 0;
        // Only moves written after the last join are taken, which leaves out the time when players
        // were still signing in and being grouped.
        auto steady = stats.MoveLatencies(options.PlayersPerMatch, steadyIncomplete, stats.LastJoin());
        const double steadyP50 = Percentile(steady, 0.5);
        const double steadyP99 = Percentile(steady, 0.99);
        const auto ended = stats.EndedCount();
        fmt::print(
            "{} store{}, {} matches of {} players, think {} ms, heartbeat {} ms\n"
            "  ended {} in {:.1f} s: {:.1f} matches/s\n"
            "  moves {} ({:.0f}/s), heartbeats {}, refused {}, failures {}\n"
            "  write -> every participant's snapshot: p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms ({} moves "
            "not seen by all)\n",
            storeKind, options.SqliteNormalSync ? " (synchronous=NORMAL)" : "", options.Matches,
            options.PlayersPerMatch, options.ThinkMs, options.HeartbeatMs, ended, seconds,
            seconds > 0 ? static_cast<double>(ended) / seconds : 0.0, stats.Moves.load(),
            seconds > 0 ? static_cast<double>(stats.Moves.load()) / seconds : 0.0, stats.Heartbeats.load(),
            stats.Refused.load(), stats.Failures.load(), p50, p99, max, incomplete);
        fmt::print("  the same once every match was under way: p50 {:.2f} ms, p99 {:.2f} ms ({} moves)\n",
                   steadyP50, steadyP99, steady.size());
        if (options.TimelineSeconds > 0) {
            const std::chrono::seconds span(options.TimelineSeconds);
            // Spans come in order of time, and one without a complete move is absent. A vector
            // here is therefore never empty, which times.back() needs.
            for (auto& [bucket, times] : stats.MoveLatenciesBySpan(options.PlayersPerMatch, started, span)) {
                const double p50 = Percentile(times, 0.5);
                const double p99 = Percentile(times, 0.99);
                fmt::print(
                    "  moves written {:>4}-{:<4} s: {:6} moves, p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} "
                    "ms\n",
                    bucket * options.TimelineSeconds, (bucket + 1) * options.TimelineSeconds, times.size(),
                    p50, p99, times.back());
            }
        }
        for (auto& [kind, times] : stats.Answers()) {
            const double p50 = Percentile(times, 0.5);
            const double p99 = Percentile(times, 0.99);
            fmt::print("  answer to a {}: p50 {:.2f} ms, p99 {:.2f} ms ({} requests)\n", kind, p50, p99,
                       times.size());
        }
        failures = ended == static_cast<std::size_t>(options.Matches) && stats.Failures == 0 ? 0 : 1;
    }
    ::close(stopPipe[1]);
    // Closing the stop pipe just before is what lets the child finish; with it open, waitpid would
    // wait forever.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::error_code ignored;
    // Removed only after the child has ended, since its database may be in this folder.
    std::filesystem::remove_all(folder, ignored);
    // A nonzero status covers both an exit code of 1 and a child killed by a signal.
    return failures != 0 || status != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"whitmoor-bench-game: many simulated rank matches at once on loopback"};
    Options options;
    app.add_option("--matches", options.Matches, "matches played at once");
    app.add_option("--players", options.PlayersPerMatch, "players per match (4 to 6)")
        ->check(CLI::Range(4, 6));
    app.add_option("--think-ms", options.ThinkMs, "each player's pause before a move or vote");
    app.add_option("--heartbeat-ms", options.HeartbeatMs, "time between a player's heartbeats");
    app.add_option("--lanes", options.Lanes, "HTTP connections the players share");
    app.add_option("--threads", options.DriverThreads, "driver threads");
    app.add_option("--server-io", options.ServerIoThreads, "server I/O threads");
    app.add_option("--server-workers", options.ServerWorkers, "server worker threads");
    app.add_option("--timeout", options.TimeoutSeconds, "give up after this many seconds");
    app.add_option("--store", options.Store, "a PostgreSQL connection string (default: a fresh SQLite file)");
    app.add_option("--loop-ms", options.LoopMs, "how often the server's game loops run");
    app.add_flag("--sqlite-normal-sync", options.SqliteNormalSync,
                 "SQLite without an fsync per commit (not durable; shows what the disk costs)");
    app.add_option("--timeline", options.TimelineSeconds,
                   "also report the moves written in each span of this many seconds");
    app.add_option("--serve", options.ServePort, "only serve on this port (0: any) until interrupted")
        ->check(CLI::Range(0, 65535));
    CLI11_PARSE(app, argc, argv);
    // Set before Run forks, so the server process logs at the same level.
    spdlog::set_level(spdlog::level::warn);
    return options.ServePort >= 0 ? Serve(options) : Run(options);
}
