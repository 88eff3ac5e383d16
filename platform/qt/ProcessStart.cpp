/*
 * Finds a program file, starts it in a session of its own and keeps its process id until it has
 * ended. startProgram resolves the name first, so that a missing or non-executable file becomes a
 * RuntimeError before anything is spawned, and then records the child in a list shared with
 * reapChildren. That list has no lock, so both belong on one thread. The path helpers accept
 * backslashes in relative paths.
 */
#include "platform/qt/ProcessStart.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Errors.h"

extern char** environ;

namespace platform::qt {

namespace {

std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to an executable counts; folders are excluded because
    // they too can carry the execute permission.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string localPath(const std::string& path) {
    // An absolute path stays as it is, since a backslash is an ordinary character in a Linux file
    // name; "bin\tool" becomes "bin/tool".
    if (path.empty() || path[0] == '/') return path;
    std::string local = path;
    std::replace(local.begin(), local.end(), '\\', '/');
    return local;
}

std::string searchPath(const std::string& name) {
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty last entry is still seen: with "/bin:" the second round
    // starts at 5, the length, and searches the current directory.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

[[noreturn]] void raiseFor(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw RuntimeError(kErrFileNotFound, "文件未找到");
    case EACCES:
    case EPERM:
        throw RuntimeError(kErrPermissionDenied, "拒绝的权限");
    default:
        throw RuntimeError(kErrInvalidProcedureCall, "无效的过程调用或参数");
    }
}

}  // namespace

std::string resolveProgram(const Command& command) {
    // The opener is a bare name too, so it goes through the PATH search below.
    const std::string program = command.program == "explorer" ? "xdg-open" : localPath(command.program);
    if (program.empty()) return {};
    if (program.find('/') == std::string::npos) return searchPath(program);
    return isExecutableFile(program) ? program : std::string();
}

long startProgram(const Command& command) {
    // Children that ended since the last call are collected here, so they do not pile up as
    // zombies between starts.
    reapChildren();
    const std::string file = resolveProgram(command);
    if (file.empty()) {
        struct stat st {};
        const std::string given = localPath(command.program);
        // A path that exists but cannot be run reports permission denied; a missing path, or a
        // bare name not found on PATH, reports file not found.
        raiseFor(given.find('/') != std::string::npos && ::stat(given.c_str(), &st) == 0 ? EACCES : ENOENT);
    }

    std::vector<std::string> words;
    words.push_back(file);
    words.insert(words.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and stay
    // unchanged until the spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals would otherwise be inherited; the child starts with none blocked
    // and default handling.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Its own session: the started program outlives this one and takes none of its signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Leaves the child only standard input, output and error, so it does not hold this program's
    // files and sockets open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int error = ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) raiseFor(error);
    children().push_back(pid);
    return static_cast<long>(pid);
}

bool reapChildren() {
    auto& pids = children();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                  // waitpid gives 0 for a child still running, which stays in the
                                  // list. ECHILD means there is no such child left to wait for, so
                                  // its id is dropped as well.
                                  return r == pid || (r < 0 && errno == ECHILD);
                              }),
               pids.end());
    return !pids.empty();
}

std::string executableFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating NUL, so the length it returns sets the end of the path.
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    // An executable directly in the root has its slash at 0, where substr would give an empty
    // folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileTest(const std::string& path, int attributes) {
    const std::string local = localPath(path);
    if (local.empty()) return {};
    struct stat st {};
    if (::stat(local.c_str(), &st) != 0) return {};
    // Bit 16 adds folders to the match and does not exclude files; devices, sockets and pipes
    // never match.
    const bool matches = S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (attributes & 16));
    if (!matches) return {};
    const auto slash = local.rfind('/');
    return slash == std::string::npos ? local : local.substr(slash + 1);
}

}  // namespace platform::qt
