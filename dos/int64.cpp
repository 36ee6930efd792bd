// 64-bit division for the compiler (the helpers libgcc would give on i386;
// there is none for real mode). Shift and subtract, with the 32-bit DIV
// instruction when both operands fit in 32 bits.
#include <stdint.h>

namespace {

uint64_t udivmod(uint64_t n, uint64_t d, uint64_t* rem) {
    if (d == 0) {
        asm volatile("int $0");  // as DIV by zero does: the divide error
        if (rem) *rem = 0;
        return 0;
    }
    if ((n >> 32) == 0 && (d >> 32) == 0) {
        uint32_t q = static_cast<uint32_t>(n) / static_cast<uint32_t>(d);
        if (rem) *rem = static_cast<uint32_t>(n) % static_cast<uint32_t>(d);
        return q;
    }
    uint64_t q = 0, r = 0;
    for (int i = 63; i >= 0; --i) {
        r = r << 1 | ((n >> i) & 1);
        if (r >= d) {
            r -= d;
            q |= uint64_t{1} << i;
        }
    }
    if (rem) *rem = r;
    return q;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return udivmod(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r;
    udivmod(n, d, &r);
    return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
    uint64_t q = udivmod(magnitude(n), magnitude(d), nullptr);
    return (n < 0) != (d < 0) ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
    uint64_t r;
    udivmod(magnitude(n), magnitude(d), &r);
    return n < 0 ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* rem) { return udivmod(n, d, rem); }

}  // extern "C"
