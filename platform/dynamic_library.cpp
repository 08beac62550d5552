#include "dynamic_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace morux {

namespace {

// dlopen maps a library's segments as its program headers declare them; a
// truncated file maps past its end and the process dies of SIGBUS on the
// first touch (in dlopen itself or at the first call). Answers why a 64-bit
// ELF file cannot hold its loadable segments, or "" when it can; other files
// are left to dlopen's own checks.
std::string truncatedSegments(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string why;
    struct stat info {};
    Elf64_Ehdr header{};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_phentsize == sizeof(Elf64_Phdr)) {
        const auto size = static_cast<Elf64_Off>(info.st_size);
        std::vector<Elf64_Phdr> segments(header.e_phnum);
        const auto tableBytes = static_cast<ssize_t>(segments.size() * sizeof(Elf64_Phdr));
        if (pread(fd, segments.data(), static_cast<size_t>(tableBytes), static_cast<off_t>(header.e_phoff)) !=
            tableBytes) {
            why = "truncated library: the program headers end past the end of the file";
        } else {
            for (const Elf64_Phdr &segment : segments) {
                if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
                    why = "truncated library: a segment ends past the end of the file";
                    break;
                }
            }
        }
    }
    ::close(fd);
    return why;
}

}  // namespace

DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), kept_(other.kept_), error_(std::move(other.error_))
{
}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    if (this != &other) {
        if (handle_ && !kept_) dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        kept_ = other.kept_;
        error_ = std::move(other.error_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ && !kept_) dlclose(handle_);
}

bool DynamicLibrary::open(const std::string &path)
{
    const std::string local = path.find('/') == std::string::npos ? "./" + path : path;
    error_ = truncatedSegments(local);
    if (!error_.empty()) {
        error_ = local + ": " + error_;
        return false;
    }
    handle_ = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error_ = why ? why : "unknown dlopen error";
        return false;
    }
    return true;
}

void *DynamicLibrary::symbol(const char *name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace morux
