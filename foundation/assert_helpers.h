#ifndef TOVRA_ASSERT_HELPERS_H_
#define TOVRA_ASSERT_HELPERS_H_

// Comparison checks that guard invariants. A failed check writes the compared
// values and the place of the check on standard output, then fails a standard
// assertion. With NDEBUG defined the checks vanish, as assert() does; their
// operands are then not evaluated, so they must have no side effects.

#include <cassert>
#include <iostream>

#ifndef NDEBUG

#define assert_eq(ex, ac)                                                        \
	do {                                                                         \
		const auto& tovra_ex_ = (ex);                                            \
		const auto& tovra_ac_ = (ac);                                            \
		if (!(tovra_ex_ == tovra_ac_)) {                                         \
			std::cout << "assert_eq: expected (" << tovra_ex_ << ", 0x"          \
			          << std::hex << tovra_ex_ << std::dec << ") got ("          \
			          << tovra_ac_ << ", 0x" << std::hex << tovra_ac_            \
			          << std::dec << ")" << std::endl;                           \
			std::cout << __FILE__ << ":" << __LINE__ << std::endl;               \
			assert(0);                                                           \
		}                                                                        \
	} while (0)

#define assert_neq(ex, ac)                                                       \
	do {                                                                         \
		const auto& tovra_ex_ = (ex);                                            \
		const auto& tovra_ac_ = (ac);                                            \
		if (tovra_ex_ == tovra_ac_) {                                            \
			std::cout << "assert_neq: expected not (" << tovra_ex_ << ", 0x"     \
			          << std::hex << tovra_ex_ << std::dec << ") got ("          \
			          << tovra_ac_ << ", 0x" << std::hex << tovra_ac_            \
			          << std::dec << ")" << std::endl;                           \
			std::cout << __FILE__ << ":" << __LINE__ << std::endl;               \
			assert(0);                                                           \
		}                                                                        \
	} while (0)

// The four ordering checks differ only in the operator and its text.
#define TOVRA_ASSERT_ORDER_(name, op, a, b)                                      \
	do {                                                                         \
		const auto& tovra_a_ = (a);                                              \
		const auto& tovra_b_ = (b);                                              \
		if (!(tovra_a_ op tovra_b_)) {                                           \
			std::cout << name ": expected (" << tovra_a_ << ") " #op " ("        \
			          << tovra_b_ << ")" << std::endl;                           \
			std::cout << __FILE__ << ":" << __LINE__ << std::endl;               \
			assert(0);                                                           \
		}                                                                        \
	} while (0)

#define assert_lt(a, b) TOVRA_ASSERT_ORDER_("assert_lt", <, a, b)
#define assert_leq(a, b) TOVRA_ASSERT_ORDER_("assert_leq", <=, a, b)
#define assert_gt(a, b) TOVRA_ASSERT_ORDER_("assert_gt", >, a, b)
#define assert_geq(a, b) TOVRA_ASSERT_ORDER_("assert_geq", >=, a, b)

#define assert_range(lo, hi, v) assert_range_helper(lo, hi, v, __FILE__, __LINE__)
#define assert_in(c, s) assert_in2(c, s, __FILE__, __LINE__)

#else  // NDEBUG

#define assert_eq(ex, ac) ((void)0)
#define assert_neq(ex, ac) ((void)0)
#define assert_lt(a, b) ((void)0)
#define assert_leq(a, b) ((void)0)
#define assert_gt(a, b) ((void)0)
#define assert_geq(a, b) ((void)0)
#define assert_range(lo, hi, v) ((void)0)
#define assert_in(c, s) ((void)0)

#endif  // NDEBUG

// Both bounds inclusive; a NaN passes, since neither comparison holds for it.
template <typename T>
inline void assert_range_helper(const T& lo, const T& hi, const T& value,
                                const char* file, int line) {
	if (value < lo || value > hi) {
		std::cout << "assert_range: (" << value << ") not in  [" << lo << ", "
		          << hi << "]" << std::endl;
		std::cout << file << ":" << line << std::endl;
		assert(0);
	}
	(void)file;
	(void)line;
}

// Passes when c is one of the characters of the zero-terminated set.
void assert_in2(char c, const char* set, const char* file, int line);

#endif  // TOVRA_ASSERT_HELPERS_H_
