/*
 * Loads account data for the signed-in user, from the cache first and then from the network, and
 * publishes it with its origin and saving time. When the cache holds a value, build returns it and
 * starts refreshInBackground; otherwise it waits for fetchLatest. refresh takes the same
 * background path on request. fetchLatest is the one place that asks the server: it drops answers
 * for a session that is no longer current and clears the token when the credential is refused.
 * shown_ pairs the value on show with its token, so a refresh can recognise another account's
 * value.
 */
#include "providers/account_notifiers.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>
#include <vector>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/when_all.h"

Q_LOGGING_CATEGORY(lcAccountNotifiers, "brisvale.providers.account_notifiers", QtWarningMsg)

namespace brisvale {

using platform::AsyncValue;
using platform::Json;
using platform::UtcTime;

// Gives the provider's first value: the signed-out value without a session, the cached value if
// there is one, else the network's. A network failure without a cached value leaves as an
// exception, since there is nothing to show in its place.
template <typename T>
QCoro::Task<CachedLoadState<T>> AccountCachedNotifier<T>::build() {
  // These two are watched, so a change in either builds the notifier again; the cache store below
  // is only read.
  this->ref().watch(authSessionVersionProvider);
  this->ref().watch(authTokenStoreProvider);
  LocalCacheStore* cache = this->ref().read(localCacheStoreProvider);
  const auto alive = this->lifetime();

  const std::optional<detail::AccountSession> session = co_await detail::currentAccountSession(this->ref());
  if (!alive) co_return State(T{}, false);  // the container is gone: touch nothing
  if (!session) {
    shown_.reset();
    co_return State(signedOutValue(), false);
  }

  platform::Attempt<std::optional<CacheEnvelope<T>>> read =
      co_await platform::attempt([&] { return cache->readEnvelope<T>(cacheKey(), decoder()); });
  // An unreadable cache is logged and then treated as a miss, so the build goes on to the network
  // instead of failing.
  if (read.error) {
    platform::handleError(read.error, [&](const std::exception& error) {
      qCWarning(lcAccountNotifiers) << cacheKey() << "cache unreadable:" << error.what();
    });
  }
  std::optional<CacheEnvelope<T>> envelope = read.value ? std::move(*read.value) : std::nullopt;
  if (!alive) co_return State(T{}, false);  // the container is gone: touch nothing

  if (envelope) {
    State cached(envelope->data(), true, envelope->savedAt());
    show(cached, session->token);
    // Not awaited, so the cached value appears without waiting for the server. The state and its
    // token go along as the fallback in case the refresh fails.
    platform::spawn(refreshInBackground(Shown{cached, session->token}), cacheKey() + QStringLiteral(" revalidation"));
    co_return cached;
  }

  const Fetched fetched = co_await fetchLatest(*session);
  if (!alive) co_return State(T{}, false);  // the container is gone: touch nothing
  switch (fetched.end) {
    case FetchEnd::fresh: {
      State fresh(*fetched.value, false, fetched.savedAt);
      show(fresh, session->token);
      co_return fresh;
    }
    case FetchEnd::sessionEnded:
      shown_.reset();
      co_return State(sessionEndedValue(), false, fetched.savedAt);
    case FetchEnd::dropped:
      break;
  }
  // The session moved on while this build waited; a rebuild follows a new session version, and
  // a credential that went away leaves the user signed out.
  shown_.reset();
  co_return State(signedOutValue(), false);
}

// Asks the server once for the given session and reports how it ended: fresh with a value,
// sessionEnded after clearing the token and caches, or dropped when the container or the session
// went away meanwhile. Other failures are thrown.
template <typename T>
QCoro::Task<typename AccountCachedNotifier<T>::Fetched> AccountCachedNotifier<T>::fetchLatest(
    detail::AccountSession session) {
  platform::Ref& ref = this->ref();
  const std::shared_ptr<MembershipApiService> api = ref.read(membershipApiServiceProvider);
  LocalCacheStore* cache = ref.read(localCacheStoreProvider);
  AuthTokenStore* tokens = ref.read(authTokenStoreProvider);
  const auto alive = this->lifetime();

  // Caught here so that the session can be checked before the outcome, good or bad, has any
  // effect.
  platform::Attempt<T> answer = co_await platform::attempt(request(api));
  std::optional<T> value = std::move(answer.value);
  std::exception_ptr failure;
  bool sessionEnded = false;
  if (answer.error) {
    platform::handleError(
        answer.error,
        [&](const MembershipApiException& error) {
          if (detail::isAuthInvalid(error)) {
            sessionEnded = true;
          } else {
            failure = std::current_exception();
          }
        },
        [&] { failure = std::current_exception(); });
  }
  if (!alive) co_return Fetched{};
  // Comes before the rethrow and the token clearing, so a late refusal for an old session neither
  // shows an error nor signs out the new one.
  if (!co_await detail::isSessionCurrent(ref, session)) co_return Fetched{};  // late: dropped
  if (failure) std::rethrow_exception(failure);

  const UtcTime now = platform::Scheduler::instance().now();
  if (sessionEnded) {
    // The token goes before isLoggedInProvider is invalidated, so whoever evaluates that provider
    // again finds no credential. The caches are cleared even if the container has gone by then.
    co_await tokens->clearToken();
    if (alive) ref.invalidate(isLoggedInProvider);  // the screens switch to their sign-in prompts
    co_await clearAccountCaches(*cache);
    co_return Fetched{FetchEnd::sessionEnded, std::nullopt, now};
  }
  // One timestamp serves both the cache and the result, so a value read back later carries the
  // same saving time as the one shown now.
  co_await writeCaches(*cache, *value, now);
  if (!alive) co_return Fetched{};
  // Writing the cache is another wait, during which the session may have changed, so it is checked
  // again before the value is reported as fresh.
  if (!co_await detail::isSessionCurrent(ref, session)) co_return Fetched{};
  co_return Fetched{FetchEnd::fresh, std::move(value), now};
}

template <typename T>
QCoro::Task<void> AccountCachedNotifier<T>::writeCaches(LocalCacheStore& cache, T value, UtcTime savedAt) {
  co_await cache.writeEnvelope<T>(cacheKey(), CacheEnvelope<T>(std::move(value), savedAt), encoder());
}

// Fetches again and publishes the outcome. `previous` is the value to keep on show if the fetch
// fails; without it a failure becomes the provider's error state.
template <typename T>
QCoro::Task<void> AccountCachedNotifier<T>::refreshInBackground(std::optional<Shown> previous) {
  platform::Ref& ref = this->ref();
  const auto alive = this->lifetime();
  platform::Attempt<std::optional<detail::AccountSession>> current =
      co_await platform::attempt(detail::currentAccountSession(ref));
  const std::optional<detail::AccountSession> session = current.value ? *current.value : std::nullopt;
  std::exception_ptr failure = current.error;
  if (!alive) co_return;
  // The session could not be read, so there is no token to compare with; the fallback is published
  // with its own token.
  if (failure) {
    publishFailure(previous, failure);
    co_return;
  }
  if (!session) {
    shown_.reset();
    this->setState(AsyncValue<State>::data(State(signedOutValue(), false)));
    co_return;
  }
  // Example: previous was shown under token A and the session now has token B. previous is
  // dropped, so a failed fetch gives an error state rather than A's data, and a fresh answer is
  // published under B.
  if (previous && previous->token != session->token) previous.reset();  // another account's value
  // Shown again before the request, marked as cached and without the last error, so an old failure
  // text does not stay up while the new attempt runs.
  if (previous) publish(previous->state.copyWith({.isFromCache = true, .clearLastError = true}), session->token);

  platform::Attempt<Fetched> latest = co_await platform::attempt(fetchLatest(*session));
  const std::optional<Fetched> fetched = std::move(latest.value);
  failure = latest.error;
  if (!alive) co_return;
  if (failure) {
    publishFailure(previous, failure);
    co_return;
  }
  // With no failure the attempt holds a value, so fetched can be dereferenced here.
  switch (fetched->end) {
    case FetchEnd::fresh:
      publish(State(*fetched->value, false, fetched->savedAt), session->token);
      break;
    case FetchEnd::sessionEnded:
      shown_.reset();
      this->setState(AsyncValue<State>::data(State(sessionEndedValue(), false, fetched->savedAt)));
      break;
    // The answer belonged to a session that has passed, so the state and shown_ are left as they
    // are.
    case FetchEnd::dropped:
      break;
  }
}

// Refreshes on request and completes normally even on failure: what escapes refreshInBackground is
// only logged, while fetch failures have already gone into the state.
template <typename T>
QCoro::Task<void> AccountCachedNotifier<T>::refresh() {
  std::optional<Shown> previous;
  const AsyncValue<State> held = this->state();
  // The held value becomes the fallback only if shown_ has the same data, which proves which token
  // it belongs to, and it is real data. A signed-out or session-ended placeholder must not come
  // back as "last known" data.
  if (const State* value = held.valueOrNull();
      value && shown_ && shown_->state.data() == value->data() && !isPlaceholder(value->data())) {
    previous = Shown{*value, shown_->token};
  }
  const std::exception_ptr failure = co_await platform::attempt(refreshInBackground(std::move(previous)));
  if (failure) qCWarning(lcAccountNotifiers) << "refresh failed:" << platform::describeError(failure);
}

template <typename T>
QCoro::Task<void> AccountCachedNotifier<T>::refreshSilently() {
  // Does nothing until there is a value, so it neither competes with a first load nor retries one
  // that failed without a value.
  if (this->state().hasValue()) co_await refresh();
}

template <typename T>
bool AccountCachedNotifier<T>::isPlaceholder(const T& value) const {
  return value == signedOutValue() || value == sessionEndedValue();
}

// Must go with each real value handed out, since refresh relies on shown_ to find the token; paths
// that give a placeholder reset it instead.
template <typename T>
void AccountCachedNotifier<T>::show(const State& state, const QString& token) {
  shown_ = Shown{state, token};
}

template <typename T>
void AccountCachedNotifier<T>::publishFailure(const std::optional<Shown>& previous, std::exception_ptr failure) {
  // With a fallback the screen keeps its data and gains an error text; the state stays a data
  // state rather than a failure.
  if (previous) {
    publish(previous->state.copyWith({.isFromCache = true, .lastError = refreshFailedText()}), previous->token);
  } else {
    this->setState(AsyncValue<State>::failure(std::move(failure)));
  }
}

template <typename T>
void AccountCachedNotifier<T>::publish(State state, const QString& token) {
  // shown_ is set before the state, so a listener that calls refresh as soon as the state changes
  // finds the two in agreement.
  show(state, token);
  this->setState(AsyncValue<State>::data(std::move(state)));
}

// The template's methods are defined in this source file, so other sources can link only the types
// instantiated here; a further value type needs its own line.
template class AccountCachedNotifier<UserInfo>;
template class AccountCachedNotifier<MembershipInfo>;
template class AccountCachedNotifier<AccountProfileSnapshot>;

const QString CurrentUserNotifier::kRefreshFailedText = QStringLiteral("网络异常，已显示上次账户数据");
const QString MembershipInfoNotifier::kRefreshFailedText = QStringLiteral("网络异常，已显示上次会员状态");
const QString AccountProfileNotifier::kRefreshFailedText = QStringLiteral("网络异常，已显示上次账户数据");

QString CurrentUserNotifier::cacheKey() const { return QString::fromLatin1(CacheKeys::user); }

QCoro::Task<UserInfo> CurrentUserNotifier::request(std::shared_ptr<MembershipApiService> api) {
  co_return co_await api->me();
}

QString MembershipInfoNotifier::cacheKey() const { return QString::fromLatin1(CacheKeys::membership); }

QCoro::Task<MembershipInfo> MembershipInfoNotifier::request(std::shared_ptr<MembershipApiService> api) {
  co_return co_await api->membership();
}

QString AccountProfileNotifier::cacheKey() const { return QString::fromLatin1(CacheKeys::profile); }

QCoro::Task<AccountProfileSnapshot> AccountProfileNotifier::request(std::shared_ptr<MembershipApiService> api) {
  // Both requests go out at once; the first failure in this order is the fetch's failure.
  QCoro::Task<UserInfo> user = api->me();
  QCoro::Task<MembershipInfo> membership = api->membership();
  // Both requests are awaited before either error is thrown, so neither is abandoned half way. If
  // both fail, the error of me() is the one reported.
  const platform::Attempt<UserInfo> userValue = co_await platform::attempt(std::move(user));
  const platform::Attempt<MembershipInfo> membershipValue = co_await platform::attempt(std::move(membership));
  if (userValue.error) std::rethrow_exception(userValue.error);
  if (membershipValue.error) std::rethrow_exception(membershipValue.error);
  co_return AccountProfileSnapshot{*userValue.value, *membershipValue.value};
}

// One profile answer also renews the separate user and membership entries, so the other two
// notifiers can start from it. All three carry the same savedAt.
QCoro::Task<void> AccountProfileNotifier::writeCaches(LocalCacheStore& cache, AccountProfileSnapshot value,
                                                      UtcTime savedAt) {
  std::vector<QCoro::Task<void>> writes;
  writes.push_back(cache.writeEnvelope<UserInfo>(QString::fromLatin1(CacheKeys::user),
                                                 CacheEnvelope<UserInfo>(value.user, savedAt), encodeUserInfo));
  writes.push_back(cache.writeEnvelope<MembershipInfo>(QString::fromLatin1(CacheKeys::membership),
                                                       CacheEnvelope<MembershipInfo>(value.membership, savedAt),
                                                       encodeMembershipInfo));
  writes.push_back(cache.writeEnvelope<AccountProfileSnapshot>(QString::fromLatin1(CacheKeys::profile),
                                                               CacheEnvelope<AccountProfileSnapshot>(value, savedAt),
                                                               encodeAccountProfileSnapshot));
  // value is a by-value parameter held in this coroutine's frame, so it lasts until the writes
  // have been awaited here.
  co_await platform::whenAll(std::move(writes));
}

const platform::AsyncNotifierProvider<CurrentUserNotifier, CachedLoadState<UserInfo>> currentUserProvider{
    QStringLiteral("currentUserProvider")};
const platform::AsyncNotifierProvider<MembershipInfoNotifier, CachedLoadState<MembershipInfo>> membershipInfoProvider{
    QStringLiteral("membershipInfoProvider")};
const platform::AsyncNotifierProvider<AccountProfileNotifier, CachedLoadState<AccountProfileSnapshot>>
    accountProfileProvider{QStringLiteral("accountProfileProvider")};

}  // namespace brisvale
