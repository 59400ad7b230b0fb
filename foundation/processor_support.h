#ifndef TOVRA_PROCESSOR_SUPPORT_H_
#define TOVRA_PROCESSOR_SUPPORT_H_

// Pop count: the run-time query whether the processor has the population-
// count instruction, and the two interchangeable 64-bit counting policies
// between which the index's counting code is instantiated. The instruction
// policy is compiled for that instruction alone (a target attribute), so the
// binary still runs on processors without it as long as it is not called.

#include <cstdint>

class ProcessorSupport {
public:
	ProcessorSupport() {}
	// True when CPUID leaf 1 reports both SSE4.2 and POPCNT; asked afresh
	// on every call.
	bool POPCNTenabled() const;
	// The decision on a given ECX word of CPUID leaf 1: bits 20 and 23.
	static bool popcntUsable(uint32_t ecx) {
		return (ecx & (1u << 20)) != 0 && (ecx & (1u << 23)) != 0;
	}
};

struct USE_POPCNT_GENERIC {
	// Sums bits in pairs, nibbles and bytes, then folds the byte counts.
	static inline int pop64(uint64_t x) {
		x = x - ((x >> 1) & 0x5555555555555555ull);
		x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
		x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
		x = x + (x >> 8);
		x = x + (x >> 16);
		x = x + (x >> 32);
		return (int)(x & 0xFF);
	}
};

struct USE_POPCNT_INSTRUCTION {
	// Only to be called where ProcessorSupport::POPCNTenabled() holds.
#if defined(__x86_64__) || defined(__i386__)
	__attribute__((target("popcnt")))
#endif
	static inline int pop64(uint64_t x) {
		return __builtin_popcountll(x);
	}
};

// Number of set bits of a 32-bit word, by testing each bit in turn.
inline int popCount(uint32_t v) {
	int cnt = 0;
	for (int i = 0; i < 32; i++) {
		cnt += (int)(v & 1);
		v >>= 1;
	}
	return cnt;
}

#endif  // TOVRA_PROCESSOR_SUPPORT_H_
