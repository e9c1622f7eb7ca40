/*
 * Reports the app as online unless a managed NetworkState currently reads false.
 */
#include "lib/managed_state.hpp"

#include "platform/core/app.hpp"

namespace shell {

bool is_online(const platform::App& app) {
  const auto* network = app.try_state<NetworkState>();
  return !network || network->online.load();
}

}  // namespace shell
