#ifndef VORNEK_TESTS_E2E_PRINT_SYSTEM_TEST_H_
#define VORNEK_TESTS_E2E_PRINT_SYSTEM_TEST_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ipp_relay.h"
#include "e2e/private_cupsd.h"

namespace vornek::testing {

/// A test of runs that print to a private print system, with relays in
/// front of it where the print server is to be slow, lossy or stopped.
class PrintSystemTest : public ::testing::Test {
 protected:
  /// A print system with `queues`; `defaultQueue` its default. It takes the
  /// place of the one before, whose relays go first.
  PrivateCupsd& start(const std::vector<TestQueue>& queues,
                      const std::string& defaultQueue, int port = 0) {
    relays.clear();
    server.emplace(queues, defaultQueue, port);
    return *server;
  }

  /// A relay by `rule` in front of the print system, from now on the print
  /// server of the runs (CUPS_SERVER).
  IppRelay& relayBy(const RelayRule& rule) {
    const std::string path =
        server->folder() + "/relay" + std::to_string(relays.size());
    IppRelay& relay = relays.emplace_back(path, server->socket(), rule);
    setenv("CUPS_SERVER", path.c_str(), 1);
    return relay;
  }

  std::optional<PrivateCupsd> server;
  std::list<IppRelay> relays;  ///< ended before the server
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_E2E_PRINT_SYSTEM_TEST_H_
