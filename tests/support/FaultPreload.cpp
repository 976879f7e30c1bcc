// Faults on demand for the real binary (LD_PRELOAD): the system calls the sweep makes fail
// with a chosen error for names that hold a chosen text, as a network share that drops, a
// corrupted folder or a file system gone read-only make them fail.
//
// VARNOK_FAULTS holds rules "call:errno:text" separated by ",". call is statx, fstatat,
// openat, unlinkat (text in the name asked for), getdents64 (text in the folder's path:
// nothing listed) or getdents64+ (the same after the first batch: a listing that breaks
// off partway).
#undef _FORTIFY_SOURCE  // openat is defined here, not wrapped
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rule {
    std::string call, text;
    int error;
};

const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> out;
        const char* env = std::getenv("VARNOK_FAULTS");
        std::string all = env ? env : "";
        for (size_t pos = 0; pos < all.size();) {
            size_t end = all.find(',', pos);
            if (end == std::string::npos) end = all.size();
            const std::string rule = all.substr(pos, end - pos);
            const size_t a = rule.find(':'), b = rule.find(':', a + 1);
            if (a != std::string::npos && b != std::string::npos)
                out.push_back(
                    {rule.substr(0, a), rule.substr(b + 1), std::atoi(rule.substr(a + 1, b - a - 1).c_str())});
            pos = end + 1;
        }
        return out;
    }();
    return rules;
}

// The error to fail with, or 0.
int Fault(const char* call, const char* name) {
    if (!name) return 0;
    for (const Rule& r : Rules())
        if (r.call == call && std::strstr(name, r.text.c_str())) return r.error;
    return 0;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string FolderPath(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

extern "C" {

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* out) {
    if (const int e = Fault("statx", path)) {
        errno = e;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
    return real(dirfd, path, flags, mask, out);
}

int fstatat(int dirfd, const char* path, struct stat* out, int flags) {
    if (const int e = Fault("fstatat", path)) {
        errno = e;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return real(dirfd, path, out, flags);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {  // O_TMPFILE holds O_DIRECTORY
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (const int e = Fault("openat", path)) {
        errno = e;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}
int unlinkat(int dirfd, const char* path, int flags) {
    if (const int e = Fault("unlinkat", path)) {
        errno = e;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    return real(dirfd, path, flags);
}

long syscall(long number, ...) {
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (long& x : a) x = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_getdents64) {
        const int fd = static_cast<int>(a[0]);
        const std::string path = FolderPath(fd);
        const bool later = ::lseek(fd, 0, SEEK_CUR) != 0;
        int e = Fault("getdents64", path.c_str());
        if (!e && later) e = Fault("getdents64+", path.c_str());
        if (e) {
            errno = e;
            return -1;
        }
    }
    static const auto real = Next<long (*)(long, ...)>("syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
}
