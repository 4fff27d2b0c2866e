#pragma once
// Whether this build runs under AddressSanitizer (and its leak checker): GCC
// and clang say it in two ways.

#if defined(__SANITIZE_ADDRESS__)
#define KESTRAVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRAVO_ADDRESS_SANITIZER 1
#endif
#endif

namespace kestravo::testsupport {

#ifdef KESTRAVO_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace kestravo::testsupport
