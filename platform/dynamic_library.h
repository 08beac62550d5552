// A shared library loaded with dlopen and its exports looked up by name.
#pragma once

#include <string>

namespace morux {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;
    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
    // Unloads the library unless keep() was called.
    ~DynamicLibrary();

    // Loads the library at path; a path without "/" is taken relative to the
    // working directory, never searched on the system's library path.
    // false on failure; error() then tells why.
    bool open(const std::string &path);
    bool isOpen() const { return handle_ != nullptr; }

    // The export's address, or null.
    void *symbol(const char *name) const;
    template <typename Fn>
    bool bind(const char *name, Fn &fn) const
    {
        fn = reinterpret_cast<Fn>(symbol(name));
        return fn != nullptr;
    }

    // The library stays loaded for the life of the process.
    void keep() { kept_ = true; }
    const std::string &error() const { return error_; }

private:
    void *handle_ = nullptr;
    bool kept_ = false;
    std::string error_;
};

}  // namespace morux
