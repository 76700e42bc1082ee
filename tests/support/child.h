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

namespace child {

struct Result {
    int exit = -1;  // exit code; 128 + n when ended by signal n
    bool timed_out = false;
    std::string out;  // stdout
    std::string err;  // stderr
};

struct Launch {
    std::vector<std::string> argv;                         // argv[0] is the executable
    std::vector<std::pair<std::string, std::string>> set;  // added to the environment
    std::vector<std::string> unset;                        // removed from it
    std::string dir;                                       // working directory
    long fsize_limit = -1;  // bytes a file may grow to (writes beyond fail), -1: none
    int seconds = 60;
    // Standard output: empty to collect it, a file to write it to (such as
    // /dev/full), or "closed" for none at all.
    std::string stdout_to;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> environment(const Launch& launch) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('='));
        bool drop = false;
        for (const std::string& u : launch.unset) {
            drop = drop || u == name;
        }
        for (const auto& [n, v] : launch.set) {
            drop = drop || n == name;
        }
        if (!drop) {
            env.push_back(var);
        }
    }
    for (const auto& [n, v] : launch.set) {
        env.push_back(n + "=" + v);
    }
    return env;
}

// Starts the child; its stdout and stderr go to the files out and err.
inline pid_t start(const Launch& launch, const std::string& out, const std::string& err) {
    std::vector<std::string> env = environment(launch);
    std::vector<char*> argv, envp;
    std::vector<std::string> args = launch.argv;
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
    const bool collect = launch.stdout_to.empty() || launch.stdout_to == "closed";
    const char* const to = collect ? out.c_str() : launch.stdout_to.c_str();
    const int o = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || in < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
        _exit(126);
    }
    if (launch.stdout_to == "closed") {
        close(1);
    }
    if (!launch.dir.empty() && chdir(launch.dir.c_str()) != 0) {
        _exit(126);
    }
    if (launch.fsize_limit >= 0) {
        // A write beyond the limit fails with EFBIG instead of killing the child.
        const rlimit lim{static_cast<rlim_t>(launch.fsize_limit),
                         static_cast<rlim_t>(launch.fsize_limit)};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits up to seconds for the child; kills it when it takes longer.
inline int finish(pid_t pid, int seconds, bool& timedout) {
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
inline std::string temp_dir() {
    std::string templ = "/tmp/c3child-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
        return {};
    }
    return templ;
}

// Runs the child to its end; its output is collected through files in scratch.
inline Result run(const Launch& launch, const std::string& scratch) {
    const std::string out = scratch + "/.stdout", err = scratch + "/.stderr";
    Result r;
    const pid_t pid = start(launch, out, err);
    if (pid < 0) {
        return r;
    }
    r.exit = finish(pid, launch.seconds, r.timed_out);
    r.out = slurp(out);
    r.err = slurp(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

// The first executable called name on PATH, or empty.
inline std::string on_path(const std::string& name) {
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

}  // namespace child
