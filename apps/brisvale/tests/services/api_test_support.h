#pragma once

// The VPN API client against the backend simulator over real HTTPS on 127.0.0.1.

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_preference_store.h"
#include "platform/storage/memory_secret_store.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace brisvale::testing {

using namespace std::chrono_literals;

// The credential store on in-memory protected storage and preferences.
struct TestCredentials {
  TestCredentials() = default;
  explicit TestCredentials(const QString& token) { set(token); }

  void set(const QString& token) { secrets.seed(QString::fromLatin1(AuthTokenStore::kCredentialName), token); }
  void failReads() {
    secrets.setFailure(platform::MemorySecretStore::Operation::read, platform::SecretStoreError::Code::unavailable);
  }
  int reads() const { return secrets.callCount(platform::MemorySecretStore::Operation::read); }

  platform::MemoryPreferenceStore preferences;
  FixedPreferenceStoreSource source{preferences};
  platform::MemorySecretStore secrets;
  AuthTokenStore store{secrets, source};
};

// Limits an answered request never reaches, loaded machine or not.
inline ApiTimeouts answeredTimeouts() {
  ApiTimeouts t;
  t.client = {30s, 30s, 30s};
  t.nodes = {30s, 30s, 30s};
  t.profile = 30s;
  return t;
}

// For a request whose answer never comes: a short wait for the answer (the profile limit also
// bounds sending its small body); the handshake before it keeps its long limit.
inline ApiTimeouts stalledAnswerTimeouts() {
  ApiTimeouts t = answeredTimeouts();
  t.nodes.receive = 1000ms;
  t.profile = 1000ms;
  return t;
}

// For a server that never completes the handshake: a short connect limit.
inline ApiTimeouts noHandshakeTimeouts() {
  ApiTimeouts t = answeredTimeouts();
  t.client.connect = 1000ms;
  t.nodes.connect = 1000ms;
  return t;
}

inline std::unique_ptr<ApiService> makeApi(devstack::BackendSimulator& sim, TestCredentials& credentials,
                                           ApiTimeouts timeouts = answeredTimeouts()) {
  return std::make_unique<ApiService>(
      ApiService::buildHttpClient(sim.origin(), sim.clientConfiguration(), timeouts.client), credentials.store,
      timeouts);
}

template <typename T>
T run(QCoro::Task<T>&& task) {
  return platform::waitForTask(std::move(task), 15s);
}

// The ApiException the task ends with; a test failure when it ends otherwise.
template <typename T>
std::optional<ApiException> apiFailure(QCoro::Task<T>&& task) {
  try {
    run(std::move(task));
    ADD_FAILURE() << "the request succeeded";
  } catch (const ApiException& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not an ApiException: " << e.what();
  }
  return std::nullopt;
}

}  // namespace brisvale::testing
