// Runs a child process with posix_spawn, reading stdout and stderr through pipes.
#include "tests/nrbf/Process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child with its stdout and stderr on two pipes, gathers both until they close, then
// waits for the child. The order matters: waiting before reading could hang on a child blocked by
// a full pipe.
extern char** environ;

namespace nrbftest {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    ProgramResult result;
    int out[2], err[2];
    if (::pipe(out) != 0) return result;
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> args;
    // The pointers refer into argv's strings, which outlive the spawn.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write ends are closed right after the spawn. While one stayed open, its pipe
    // would never report end of file and the loop below would not end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    // Both pipes are polled together, as the child may fill one while the other stays silent.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fd.fd);
                // poll skips negative descriptors, so a closed pipe is no longer looked at.
                fd.fd = -1;
                --open;
                continue;
            }
            result.output.append(buffer, static_cast<std::size_t>(n));
            if (fd.fd == err[0]) result.errorOutput.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    // A child ended by a signal leaves exitCode at -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace nrbftest
