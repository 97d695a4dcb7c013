#pragma once
// GCC 12 at -O3 takes some copies inside std::string (operator+ with a
// literal, insert, replace) for overlapping copies of about 2^63 bytes and
// warns (-Wrestrict, -Wstringop-overflow) where none can happen; GCC 13 no
// longer does (GCC bugs 105329, 105651). QEN_GCC12_STRING_COPY_BEGIN and
// _END silence the two around the lines where it does, and nowhere else.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define QEN_GCC12_STRING_COPY_BEGIN                                                                \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")                \
        _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"")
#define QEN_GCC12_STRING_COPY_END _Pragma("GCC diagnostic pop")
#else
#define QEN_GCC12_STRING_COPY_BEGIN
#define QEN_GCC12_STRING_COPY_END
#endif

// GCC at -O3 warns that the vector inside a std::optional may be used
// uninitialized where the optional is destroyed (-Wmaybe-uninitialized),
// although an empty optional destroys nothing (GCC bug 80635).
// QEN_GCC_OPTIONAL_UNINIT_BEGIN and _END silence it around such a function.
#if defined(__GNUC__) && !defined(__clang__)
#define QEN_GCC_OPTIONAL_UNINIT_BEGIN                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define QEN_GCC_OPTIONAL_UNINIT_END _Pragma("GCC diagnostic pop")
#else
#define QEN_GCC_OPTIONAL_UNINIT_BEGIN
#define QEN_GCC_OPTIONAL_UNINIT_END
#endif
