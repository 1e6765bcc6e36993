#pragma once

#include <exception>
#include <type_traits>

namespace platform {

namespace detail {

// The parameter type of a handler (a lambda or other function object), or void when it takes none.
template <typename F>
struct HandlerParameter : HandlerParameter<decltype(&F::operator())> {};
template <typename C, typename R>
struct HandlerParameter<R (C::*)() const> {
  using type = void;
};
template <typename C, typename R>
struct HandlerParameter<R (C::*)()> {
  using type = void;
};
template <typename C, typename R, typename A>
struct HandlerParameter<R (C::*)(A) const> {
  using type = A;
};
template <typename C, typename R, typename A>
struct HandlerParameter<R (C::*)(A)> {
  using type = A;
};

template <typename R, typename H, typename... Rest>
R handleWith(const std::exception_ptr& error, H& handler, Rest&... rest) {
  using Parameter = typename HandlerParameter<H>::type;
  if constexpr (std::is_void_v<Parameter>) {
    static_assert(sizeof...(Rest) == 0, "a handler taking anything comes last");
    try {
      std::rethrow_exception(error);
    } catch (...) {
      return handler();
    }
  } else {
    static_assert(std::is_reference_v<Parameter>, "handlers take the error by reference");
    try {
      std::rethrow_exception(error);
    } catch (Parameter e) {
      return handler(e);
    } catch (...) {
    }
    if constexpr (sizeof...(Rest) == 0) {
      std::rethrow_exception(error);
    } else {
      return handleWith<R>(error, rest...);
    }
  }
}

template <typename H, typename P = typename HandlerParameter<H>::type>
struct ResultOf {
  using type = std::invoke_result_t<H&, P>;
};
template <typename H>
struct ResultOf<H, void> {
  using type = std::invoke_result_t<H&>;
};

}  // namespace detail

// Hands a captured error (from attempt()) to the first handler whose parameter type it
// matches, as a chain of catch clauses would, and gives that handler's result. A handler
// without a parameter takes anything and comes last. The handler runs while the error is
// being handled, so `throw;` inside it rethrows the error. An error that no handler takes is
// rethrown. `error` must not be null.
//
//     const platform::StepError failed = co_await platform::attempt(service.stop());
//     if (failed) {
//       platform::handleError(
//           failed, [&](const StillRunning&) { stuck = true; },
//           [&](const std::exception& e) { log(e.what()); });
//     }
template <typename... Handlers>
auto handleError(const std::exception_ptr& error, Handlers... handlers) {
  static_assert(sizeof...(Handlers) > 0, "at least one handler");
  using R = std::common_type_t<typename detail::ResultOf<Handlers>::type...>;
  return detail::handleWith<R>(error, handlers...);
}

}  // namespace platform
