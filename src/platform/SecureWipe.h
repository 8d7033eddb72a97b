#pragma once
// Overwrites memory that held a secret (passwords, signatures) so that freed
// buffers do not keep it; the compiler may not drop these writes.
#include <cstddef>
#include <string>
#include <string.h>

namespace platform {

inline void SecureWipe(void* p, size_t n)
{
    if (p && n)
        explicit_bzero(p, n);
}

inline void SecureWipe(std::string& s)
{
    SecureWipe(s.data(), s.capacity());
    s.clear();
}

} // namespace platform
