// The progress line of a long run on standard error: shown only when that
// is a terminal and the run has taken more than a second, rewritten in
// place, and wiped at the end.
#pragma once

#include <chrono>
#include <string>

class Progress {
  public:
    // unit: what is counted ("frame", "slice"); all: how many there are.
    Progress(std::string unit, long all, bool quiet);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // done of all are finished.
    void step(long done);

  private:
    std::string unit_;
    long all_;
    bool on_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};
