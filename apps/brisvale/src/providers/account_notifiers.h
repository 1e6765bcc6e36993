#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

#include "models/account_profile_snapshot.h"
#include "models/membership_info.h"
#include "models/user_info.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider.h"
#include "providers/account_providers.h"
#include "services/cache/cached_load_state.h"
#include "services/cache/local_cache_store.h"
#include "services/membership_api_service.h"

namespace brisvale {

// An account value shown at once from its cache envelope and revalidated from the network in
// the background (stale-while-revalidate), as a CachedLoadState. Signed out it holds its
// signed-out value; an ended session (detail::isAuthInvalid) clears the credential and the three
// account caches and shows the ended-session value, without raising the session version.
//
// Every fetch belongs to the session (version and credential) it started in: when either has
// changed by the time it ends, its result is dropped (nothing published, no cache written, no
// credential cleared).
template <typename T>
class AccountCachedNotifier : public platform::AsyncNotifier<CachedLoadState<T>> {
 public:
  using State = CachedLoadState<T>;

  // Revalidates now, with the value shown as the previous one when it belongs to the current
  // credential (also while a reload runs); completes when done. Never fails.
  QCoro::Task<void> refresh();
  // refresh() when a value is held (loaded, or kept while a reload runs); otherwise nothing.
  QCoro::Task<void> refreshSilently();

 protected:
  virtual QString cacheKey() const = 0;
  virtual T signedOutValue() const = 0;
  virtual T sessionEndedValue() const = 0;
  virtual QString refreshFailedText() const = 0;
  // The cache codec as plain functions, so nothing of the notifier is needed once a store
  // operation waits.
  using Encoder = platform::Json (*)(const T&);
  using Decoder = T (*)(const platform::Json&);
  virtual Encoder encoder() const = 0;
  virtual Decoder decoder() const = 0;
  // The request(s) of one fetch. `api` outlives the call.
  virtual QCoro::Task<T> request(std::shared_ptr<MembershipApiService> api) = 0;
  // Writes the envelope(s) of a fetched value, all saved at `savedAt`.
  virtual QCoro::Task<void> writeCaches(LocalCacheStore& cache, T value, platform::UtcTime savedAt);

  QCoro::Task<State> build() override;

 private:
  enum class FetchEnd { fresh, sessionEnded, dropped };
  struct Fetched {
    FetchEnd end = FetchEnd::dropped;
    std::optional<T> value;
    platform::UtcTime savedAt{};
  };
  struct Shown {
    State state;
    QString token;  // the credential the value belongs to
  };

  // Fetches, writes the cache and handles an ended session; throws other failures.
  QCoro::Task<Fetched> fetchLatest(detail::AccountSession session);
  QCoro::Task<void> refreshInBackground(std::optional<Shown> previous);
  bool isPlaceholder(const T& value) const;
  void show(const State& state, const QString& token);
  void publish(State state, const QString& token);
  // The previous value kept with the failure text, or the failure itself without one.
  void publishFailure(const std::optional<Shown>& previous, std::exception_ptr failure);

  std::optional<Shown> shown_;  // the last real value handed out
};

// The signed-in user ("cache.user.v1").
class CurrentUserNotifier final : public AccountCachedNotifier<UserInfo> {
 public:
  static const QString kRefreshFailedText;  // "网络异常，已显示上次账户数据"

 protected:
  QString cacheKey() const override;
  UserInfo signedOutValue() const override { return UserInfo::guest(); }
  UserInfo sessionEndedValue() const override { return UserInfo::guest(); }
  QString refreshFailedText() const override { return kRefreshFailedText; }
  Encoder encoder() const override { return &encodeUserInfo; }
  Decoder decoder() const override { return &decodeUserInfo; }
  QCoro::Task<UserInfo> request(std::shared_ptr<MembershipApiService> api) override;
};

// The membership ("cache.membership.v1"), billing answer first, legacy answer as fallback.
class MembershipInfoNotifier final : public AccountCachedNotifier<MembershipInfo> {
 public:
  static const QString kRefreshFailedText;  // "网络异常，已显示上次会员状态"

 protected:
  QString cacheKey() const override;
  MembershipInfo signedOutValue() const override { return MembershipInfo::signedOut(); }
  MembershipInfo sessionEndedValue() const override { return MembershipInfo::sessionEnded(); }
  QString refreshFailedText() const override { return kRefreshFailedText; }
  Encoder encoder() const override { return &encodeMembershipInfo; }
  Decoder decoder() const override { return &decodeMembershipInfo; }
  QCoro::Task<MembershipInfo> request(std::shared_ptr<MembershipApiService> api) override;
};

// The user and the membership together ("cache.profile.v1"); a fetch asks both at once and
// writes all three account envelopes with one save time.
class AccountProfileNotifier final : public AccountCachedNotifier<AccountProfileSnapshot> {
 public:
  static const QString kRefreshFailedText;  // "网络异常，已显示上次账户数据"

 protected:
  QString cacheKey() const override;
  AccountProfileSnapshot signedOutValue() const override { return {UserInfo::guest(), MembershipInfo::signedOut()}; }
  AccountProfileSnapshot sessionEndedValue() const override {
    return {UserInfo::guest(), MembershipInfo::sessionEnded()};
  }
  QString refreshFailedText() const override { return kRefreshFailedText; }
  Encoder encoder() const override { return &encodeAccountProfileSnapshot; }
  Decoder decoder() const override { return &decodeAccountProfileSnapshot; }
  QCoro::Task<AccountProfileSnapshot> request(std::shared_ptr<MembershipApiService> api) override;
  QCoro::Task<void> writeCaches(LocalCacheStore& cache, AccountProfileSnapshot value,
                                platform::UtcTime savedAt) override;
};

extern const platform::AsyncNotifierProvider<CurrentUserNotifier, CachedLoadState<UserInfo>> currentUserProvider;
extern const platform::AsyncNotifierProvider<MembershipInfoNotifier, CachedLoadState<MembershipInfo>>
    membershipInfoProvider;
extern const platform::AsyncNotifierProvider<AccountProfileNotifier, CachedLoadState<AccountProfileSnapshot>>
    accountProfileProvider;

}  // namespace brisvale
