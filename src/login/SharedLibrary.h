#pragma once
// A library loaded at run time by absolute path (dlopen), unloaded when the
// object goes. Symbols are resolved once, so a missing one is found at load.
#include <string>

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { Unload(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Only absolute paths: a bare name would make the loader search for it.
    bool Load(const std::string& path, std::string* error);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }

    // Resolves name into *fn; false (and *error) when the library lacks it.
    template <typename Fn>
    bool Resolve(const char* name, Fn* fn, std::string* error) const
    {
        void* p = Symbol(name, error);
        *fn = reinterpret_cast<Fn>(p);
        return p != nullptr;
    }

private:
    void* Symbol(const char* name, std::string* error) const;

    void* handle_ = nullptr;
    std::string path_;
};
