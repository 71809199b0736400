#pragma once
// Code built with a sanitizer (TRIMORA_SANITIZE) runs several times slower:
// a test's bound on how long linear work may take stretches by this much.

namespace trimora::testing {

#ifdef TRIMORA_SANITIZED
inline constexpr int kSlowdown = 10;
#else
inline constexpr int kSlowdown = 1;
#endif

}  // namespace trimora::testing
