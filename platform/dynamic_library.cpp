#include "dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace morux {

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
