// Running a real executable as a child process, with its own environment,
// working directory and a time limit, and collecting what it wrote.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace CHILD {

struct RESULTTYP {
    int EXIT = -1;  // exit code; 128 + n when ended by signal n
    bool TIMEDOUT = false;
    std::string OUT;  // stdout
    std::string ERR;  // stderr
};

struct SPECTYP {
    std::vector<std::string> ARGV;                         // ARGV[0] is the executable
    std::vector<std::pair<std::string, std::string>> SET;  // added to the environment
    std::vector<std::string> UNSET;                        // removed from it
    std::string DIR;                                       // working directory
    long FSIZELIMIT = -1;  // bytes a file may grow to (writes beyond fail), -1: none
    int SECONDS = 60;
};

inline std::string SLURP(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ENVIRONMENT(const SPECTYP& spec) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('='));
        bool drop = false;
        for (const std::string& u : spec.UNSET) {
            drop = drop || u == name;
        }
        for (const auto& [n, v] : spec.SET) {
            drop = drop || n == name;
        }
        if (!drop) {
            env.push_back(var);
        }
    }
    for (const auto& [n, v] : spec.SET) {
        env.push_back(n + "=" + v);
    }
    return env;
}

// Starts the child; its stdout and stderr go to the files out and err.
inline pid_t START(const SPECTYP& spec, const std::string& out, const std::string& err) {
    std::vector<std::string> env = ENVIRONMENT(spec);
    std::vector<char*> argv, envp;
    std::vector<std::string> args = spec.ARGV;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // In the child: only async-signal-safe calls until exec.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || in < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
        _exit(126);
    }
    if (!spec.DIR.empty() && chdir(spec.DIR.c_str()) != 0) {
        _exit(126);
    }
    if (spec.FSIZELIMIT >= 0) {
        // A write beyond the limit fails with EFBIG instead of killing the child.
        const rlimit lim{static_cast<rlim_t>(spec.FSIZELIMIT),
                         static_cast<rlim_t>(spec.FSIZELIMIT)};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits up to seconds for the child; kills it when it takes longer.
inline int FINISH(pid_t pid, int seconds, bool& timedout) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    timedout = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            timedout = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A fresh, empty directory under the system's temporary directory.
inline std::string TEMPDIR() {
    std::string templ = "/tmp/c3child-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
        return {};
    }
    return templ;
}

// Runs the child to its end; its output is collected through files in scratch.
inline RESULTTYP RUN(const SPECTYP& spec, const std::string& scratch) {
    const std::string out = scratch + "/.stdout", err = scratch + "/.stderr";
    RESULTTYP r;
    const pid_t pid = START(spec, out, err);
    if (pid < 0) {
        return r;
    }
    r.EXIT = FINISH(pid, spec.SECONDS, r.TIMEDOUT);
    r.OUT = SLURP(out);
    r.ERR = SLURP(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

// The first executable called name on PATH, or empty.
inline std::string ONPATH(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace CHILD
