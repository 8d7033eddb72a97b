/*
 * Wraps dlopen, dlsym and dlclose around one handle. Pointers obtained through Symbol are valid
 * only until Unload, which Load also calls first, even when the new load then fails.
 */
#include "login/SharedLibrary.h"

#include <dlfcn.h>

bool SharedLibrary::Load(const std::string& path, std::string* error)
{
    Unload();
    if (path.empty() || path[0] != '/') {
        *error = "not an absolute library path: " + path;
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbol names from satisfying lookups of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        *error = why ? why : ("cannot load " + path);
        return false;
    }
    path_ = path;
    return true;
}

void SharedLibrary::Unload()
{
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
}

void* SharedLibrary::Symbol(const char* name, std::string* error) const
{
    if (!handle_) {
        *error = "library not loaded";
        return nullptr;
    }
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p)
        *error = path_ + " lacks " + name;
    return p;
}
