#pragma once
// Runs the game binary built beside the test program as a child process, and reads what a run
// leaves behind: its trace (one JSON object per line) and its save folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace process {

inline std::string GameBinary() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "ricochet";
    path[n] = 0;
    std::string dir(path);
    return dir.substr(0, dir.rfind('/')) + "/ricochet";
}

inline std::string ContentRoot() { return std::string(RICOCHET_SOURCE_DIR) + "/content"; }

// Starts the game with `args`; its standard output and error go to `logFile`. Returns the pid.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile,
                   const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<std::string> all = {GameBinary()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs the game to its end; returns its exit status (128 + signal when killed).
inline int Run(const std::vector<std::string>& args, const std::string& logFile,
               const std::vector<std::string>& env = {}) {
    pid_t pid = Spawn(args, logFile, env);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The trace's events; a line cut short by a kill is left out.
inline std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) events.push_back(std::move(j));
    }
    return events;
}
}  // namespace process
