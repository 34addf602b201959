/*
 * Runs a program as a child process for tests and returns its exit code, standard output and
 * standard error. The two outputs go to temporary files made with mkstemp, which are read back and
 * removed once the child has ended; standard input comes from /dev/null. The child gets this
 * process's environment with the given entries appended. BuiltProgram names a program in the
 * build's binary folder.
 */
#include "RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX defines environ but doesn't require a header to declare it.
extern char** environ;

namespace lumivane::test {

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    char outPath[] = "/tmp/lumivane-out-XXXXXX";
    char errPath[] = "/tmp/lumivane-err-XXXXXX";
    int outFd = mkstemp(outPath);
    int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot create capture files");
    }

    // argv[0] is the program path; argStrings must outlive argv, which points into its strings.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        envStrings.emplace_back(*e);
    }
    // The extra entries come after every inherited one and are not merged with them.
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes the path as given and does no PATH search.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own dup2 copies, so the parent's descriptors can be closed at once.
    close(outFd);
    close(errFd);

    ProcessResult result;
    // If the spawn fails there is no child to wait for, and exitCode keeps its default from
    // ProcessResult.
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal reports 128 plus the signal number, e.g. SIGKILL (9) gives
        // 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The capture files are read even after a failed spawn and are always removed.
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

std::string BuiltProgram(const std::string& name) {
    // LUMIVANE_BIN_DIR is supplied by the build as a macro.
    return std::string(LUMIVANE_BIN_DIR) + "/" + name;
}

} // namespace lumivane::test
