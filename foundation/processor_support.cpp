/*
 * Answers the POPCNT query from CPUID on x86 and with false elsewhere.
 */
#include "processor_support.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool ProcessorSupport::POPCNTenabled() const {
#if defined(__x86_64__) || defined(__i386__)
	unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
	// Zero means leaf 1 is unsupported.
	if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
	return popcntUsable(ecx);
#else
	return false;
#endif
}
