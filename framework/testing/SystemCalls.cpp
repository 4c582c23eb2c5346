#include "framework/testing/SystemCalls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The linker routes each of these calls, made anywhere in the statically
// linked code, to __wrap_<name> (--wrap in framework/CMakeLists.txt); the
// real call is __real_<name>. The count is a lock-free atomic, since the
// stream's SIGBUS guard maps pages from inside its signal handler.

namespace {

std::atomic<std::uint64_t> calls{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void Count() { calls.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_fstat(int fd, struct stat* status);
int __real_fcntl(int fd, int command, ...);
void* __real_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset);
int __real_munmap(void* address, size_t length);
int __real_close(int fd);
int __real_sigaction(int signal, const struct sigaction* action, struct sigaction* previous);

// Only a call that creates a file passes a mode. O_TMPFILE holds the bits of
// O_DIRECTORY, so a plain directory open shares some of its bits and passes
// none.
int __wrap_open(const char* path, int flags, ...) {
    Count();
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return __real_open(path, flags);
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = va_arg(rest, mode_t);
    va_end(rest);
    return __real_open(path, flags, mode);
}

int __wrap_fstat(int fd, struct stat* status) {
    Count();
    return __real_fstat(fd, status);
}

// Each fcntl command takes no argument, an int, or a pointer to a lock, an
// owner or a hint, and its argument is read as that type, since reading a
// variadic argument as another type is undefined. A command missing from
// these lists stops the program with its number rather than having its
// argument read as a guessed type: add it to the list it belongs to.
int __wrap_fcntl(int fd, int command, ...) {
    Count();
    va_list rest;
    va_start(rest, command);
    int result = 0;
    switch (command) {
    case F_GETFD:
    case F_GETFL:
    case F_GETOWN:
    case F_GETSIG:
    case F_GETLEASE:
    case F_GETPIPE_SZ:
    case F_GET_SEALS:
        result = __real_fcntl(fd, command);
        break;
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
    case F_SETFD:
    case F_SETFL:
    case F_SETOWN:
    case F_SETSIG:
    case F_SETLEASE:
    case F_NOTIFY:
    case F_SETPIPE_SZ:
    case F_ADD_SEALS:
        result = __real_fcntl(fd, command, va_arg(rest, int));
        break;
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
        result = __real_fcntl(fd, command, va_arg(rest, struct flock*));
        break;
    case F_GETOWN_EX:
    case F_SETOWN_EX:
        result = __real_fcntl(fd, command, va_arg(rest, struct f_owner_ex*));
        break;
    case F_GET_RW_HINT:
    case F_SET_RW_HINT:
    case F_GET_FILE_RW_HINT:
    case F_SET_FILE_RW_HINT:
        result = __real_fcntl(fd, command, va_arg(rest, std::uint64_t*));
        break;
    default:
        std::fprintf(stderr, "The fcntl wrapper of the test drivers does not know command %d.\n", command);
        std::abort();
    }
    va_end(rest);
    return result;
}

void* __wrap_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    Count();
    return __real_mmap(address, length, protection, flags, fd, offset);
}

int __wrap_munmap(void* address, size_t length) {
    Count();
    return __real_munmap(address, length);
}

int __wrap_close(int fd) {
    Count();
    return __real_close(fd);
}

int __wrap_sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    Count();
    return __real_sigaction(signal, action, previous);
}

}  // extern "C"

namespace fw::testing {

std::uint64_t StreamSystemCalls() { return calls.load(std::memory_order_relaxed); }

}  // namespace fw::testing
