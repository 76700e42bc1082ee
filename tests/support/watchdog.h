// A guard for tests of code that could hang: the test program ends with a
// message when what it guards has not ended in time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program with a message when what it guards has not ended
// within the limit: a drawing or a pool call that never ends fails instead
// of hanging.
class Watchdog {
  public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : guard([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "%s did not end within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::_Exit(1);
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_one();
        guard.join();
    }

  private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread guard;  // last: it starts when the others are set up
};
