#include "platform/processus.h"

namespace korvalis {

namespace {

// The address and thread sanitizers reserve terabytes of address space at start: a limit on it
// would stop a sanitized child before its first line, so such builds run the child without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ESPACE_ADRESSES_LIMITABLE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool ESPACE_ADRESSES_LIMITABLE = false;
#else
constexpr bool ESPACE_ADRESSES_LIMITABLE = true;
#endif
#else
constexpr bool ESPACE_ADRESSES_LIMITABLE = true;
#endif

}  // namespace

bool limite_memoire_appliquee() { return ESPACE_ADRESSES_LIMITABLE; }

}  // namespace korvalis
