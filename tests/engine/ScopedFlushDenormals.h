#pragma once
// Flush-to-zero and denormals-are-zero for a scope, as the processor's audio
// callback runs the engine. Shared by the engine tests.

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZV_TEST_HAS_MXCSR 1
#endif

namespace enginetest
{
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals()
    {
#ifdef ZV_TEST_HAS_MXCSR
        saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040u);
#endif
    }
    ~ScopedFlushDenormals()
    {
#ifdef ZV_TEST_HAS_MXCSR
        _mm_setcsr(saved);
#endif
    }

private:
    unsigned saved = 0;
};
} // namespace enginetest
