// OpenMP's idle threads sleep at once instead of spinning, in every program and tool that links our libraries,
// unless the user sets OMP_WAIT_POLICY or GOMP_SPINCOUNT. libgomp reads them in its own initializer, before main,
// so a setenv in main comes too late; one from the pre-initialization array is undone when the C library sets
// up the environment, and no constructor of ours is sure to run before libgomp's (Qt's own libraries need it).
// So the executable answers libgomp's question itself: its getenv, which every library's call reaches before the
// C library's, reads the environment as that one does and gives "PASSIVE" for an unset OMP_WAIT_POLICY.
#include <cstddef>
#include <cstring>

extern "C" {

extern char** environ;

char* getenv(const char* name) noexcept
{
    const std::size_t length = std::strlen(name);
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    static char passive[] = "PASSIVE";
    if (std::strcmp(name, "OMP_WAIT_POLICY") == 0 && !getenv("GOMP_SPINCOUNT")) return passive;
    return nullptr;
}

}  // extern "C"
