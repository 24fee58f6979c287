#pragma once
// Runs a function on a thread pool and resumes the awaiting coroutine on its own executor with
// the result (or the exception). The coroutine's executor counts as busy meanwhile, so its
// io_context does not run out of work. Not itself a coroutine, and callers pass named
// functions: GCC 12 destroys some temporaries of a co_await expression twice.
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include <exception>
#include <optional>
#include <type_traits>

namespace Whitmoor::Server::Api {

template <typename Function>
boost::asio::awaitable<std::invoke_result_t<Function>> RunBlocking(boost::asio::thread_pool& pool,
                                                                   Function fn) {
    namespace asio = boost::asio;
    using Result = std::invoke_result_t<Function>;
    auto initiate = [&pool, fn = std::move(fn)](auto handler) mutable {
        auto resumeOn =
            asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked);
        asio::post(pool, [handler = std::move(handler), fn = std::move(fn), resumeOn]() mutable {
            std::exception_ptr error;
            std::optional<Result> result;
            try {
                result.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
            asio::post(resumeOn, [handler = std::move(handler), error, result = std::move(result)]() mutable {
                handler(error, result ? std::move(*result) : Result{});
            });
        });
    };
    return asio::async_initiate<decltype(asio::use_awaitable), void(std::exception_ptr, Result)>(
        std::move(initiate), asio::use_awaitable);
}

}  // namespace Whitmoor::Server::Api
