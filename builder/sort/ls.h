#ifndef TOVRA_LS_H_
#define TOVRA_LS_H_

// Larsson-Sadakane suffix sorting (qsufsort): prefix doubling in which each
// pass refines the groups of equal prefixes with a ternary split-end
// quicksort. Works in place on the caller's two arrays of n + 1 entries.
//
// During the sort, rank[p] is p's group number (the index in the group
// array of the last member of its group); in the group array a run of
// positions already in their final place is stored as its negated length.
// The quicksort's nesting goes on an explicit stack, in the order the
// recursive form would take it, so long repeats cannot overflow the stack.

#include <climits>
#include <cstddef>
#include <vector>

#include "assert_helpers.h"

template <typename T>
class LarssonSadakane {
public:
	// On return symbols[i] is the rank of suffix i among the n + 1 suffixes
	// of the input followed by a unique smallest terminator (position n has
	// rank 0), and work[r] is the position of rank r. Input symbols lie in
	// l..k-1; symbols[n] and work may hold anything on entry.
	void suffixsort(T* symbols, T* work, T n, T k, T l) {
		I = work;
		V = symbols;
		if (n >= k - l) {
			T j = transform(V, I, n, k, l, n);
			bucketsort(V, I, n, j);
		} else {
			transform(V, I, n, k, l, INT_MAX);
			for (T i = 0; i <= n; ++i) I[i] = i;
			h = 0;
			sort_split(I, n + 1);
		}
		h = r;
		while (*I >= -n) {
			T* pi = I;
			T sl = 0;
			do {
				T s = *pi;
				if (s < 0) {
					pi -= s;
					sl += s;
				} else {
					if (sl) {
						*(pi + sl) = sl;
						sl = 0;
					}
					T* pk = I + V[s] + 1;
					sort_split(pi, (T)(pk - pi));
					pi = pk;
				}
			} while (pi <= I + n);
			if (sl) *(pi + sl) = sl;
			h = 2 * h;
		}
		for (T i = 0; i <= n; ++i) I[V[i]] = i;
	}

private:
	T key(const T* p) const { return V[*p + h]; }

	static void swp(T* a, T* b) {
		T t = *a;
		*a = *b;
		*b = t;
	}

	const T* med3(const T* a, const T* b, const T* c) const {
		if (key(a) < key(b)) return key(b) < key(c) ? b : (key(a) < key(c) ? c : a);
		return key(b) > key(c) ? b : (key(a) > key(c) ? c : a);
	}

	// Packs several input symbols into one chunk symbol (at most q) and
	// returns the size of the resulting alphabet.
	T transform(T* x, T* p, T n, T k, T l, T q) {
		T s = 0;
		for (T i = k - l; i; i >>= 1) ++s;
		T e = INT_MAX >> s;
		T b = 0, d = 0, c = 0;
		for (r = 0; r < n && d <= e && (c = (T)(((unsigned)d << s) | (unsigned)(k - l))) <= q; ++r) {
			b = (T)(((unsigned)b << s) | (unsigned)(x[r] - l + 1));
			d = c;
		}
		T m = (T)((1u << ((r - 1) * s)) - 1u);
		x[n] = l - 1;
		T j;
		auto next = [&](T cc, T sym) { return (T)((((unsigned)cc & (unsigned)m) << s) | (unsigned)sym); };
		// Writes each position's chunk symbol, mapped, over the input.
		auto storeChunks = [&](auto map) {
			T* pi = x;
			T cc = b;
			for (T* pj = x + r; pj <= x + n; ++pi, ++pj) {
				*pi = map(cc);
				cc = next(cc, *pj - l + 1);
			}
			while (pi < x + n) {
				*pi++ = map(cc);
				cc = next(cc, 0);
			}
		};
		if (d <= n) {
			for (T* pi = p; pi <= p + d; ++pi) *pi = 0;
			c = b;
			for (T* pi = x + r; pi <= x + n; ++pi) {
				p[c] = 1;
				c = next(c, *pi - l + 1);
			}
			for (T i = 1; i < r; ++i) {
				p[c] = 1;
				c = next(c, 0);
			}
			j = 1;
			for (T* pi = p; pi <= p + d; ++pi) {
				if (*pi) *pi = j++;
			}
			storeChunks([&](T cc) { return p[cc]; });
		} else {
			storeChunks([](T cc) { return cc; });
			j = d + 1;
		}
		x[n] = 0;
		return j;
	}

	// First pass when the alphabet is small: one linked list per symbol.
	void bucketsort(T* x, T* p, T n, T k) {
		for (T* pi = p; pi < p + k; ++pi) *pi = -1;
		for (T i = 0; i <= n; ++i) {
			T c = x[i];
			x[i] = p[c];
			p[c] = i;
		}
		T i = n;
		for (T* pi = p + k - 1; pi >= p; --pi) {
			T c = *pi;
			T d = x[c];
			T g = i;
			x[c] = g;
			if (d >= 0) {
				p[i--] = c;
				do {
					c = d;
					d = x[c];
					x[c] = g;
					p[i--] = c;
				} while (d >= 0);
			} else {
				p[i--] = -1;
			}
		}
	}

	void update_group(T* pl, T* pm) {
		T g = (T)(pm - I);
		V[*pl] = g;
		if (pl == pm) {
			*pl = -1;
		} else {
			do {
				V[*++pl] = g;
			} while (pl < pm);
		}
	}

	void select_sort_split(T* p, T n) {
		T* pa = p;
		T* pn = p + n - 1;
		while (pa < pn) {
			T* pb = pa + 1;
			T f = key(pa);
			for (T* pi = pa + 1; pi <= pn; ++pi) {
				T v = key(pi);
				if (v < f) {
					f = v;
					swp(pi, pa);
					pb = pa + 1;
				} else if (v == f) {
					swp(pi, pb);
					++pb;
				}
			}
			update_group(pa, pb - 1);
			pa = pb;
		}
		if (pa == pn) {
			V[*pa] = (T)(pa - I);
			*pa = -1;
		}
	}

	T choose_pivot(T* p, T n) const {
		const T* pm = p + (n >> 1);
		if (n > 7) {
			const T* pl = p;
			const T* pn = p + n - 1;
			if (n > 40) {
				T s = n >> 3;
				pl = med3(pl, pl + s, pl + s + s);
				pm = med3(pm - s, pm, pm + s);
				pn = med3(pn - s - s, pn - s, pn);
			}
			pm = med3(pl, pm, pn);
		}
		return key(pm);
	}

	struct Task {
		T* p;
		T n;     // sort this many from p; or, with n < 0, update group [p, q]
		T* q;
	};

	void sort_split(T* p0, T n0) {
		std::vector<Task>& st = stack_;
		st.clear();
		st.push_back(Task{p0, n0, nullptr});
		while (!st.empty()) {
			Task tk = st.back();
			st.pop_back();
			if (tk.n < 0) {
				update_group(tk.p, tk.q);
				continue;
			}
			T* p = tk.p;
			T n = tk.n;
			if (n < 7) {
				select_sort_split(p, n);
				continue;
			}
			T v = choose_pivot(p, n);
			T *pa = p, *pb = p, *pc = p + n - 1, *pd = p + n - 1;
			while (true) {
				T f;
				while (pb <= pc && (f = key(pb)) <= v) {
					if (f == v) {
						swp(pa, pb);
						++pa;
					}
					++pb;
				}
				while (pc >= pb && (f = key(pc)) >= v) {
					if (f == v) {
						swp(pc, pd);
						--pd;
					}
					--pc;
				}
				if (pb > pc) break;
				swp(pb, pc);
				++pb;
				--pc;
			}
			T* pn = p + n;
			T s = (T)(pa - p), t = (T)(pb - pa);
			if (s > t) s = t;
			for (T *pl = p, *pm = pb - s; s; --s, ++pl, ++pm) swp(pl, pm);
			s = (T)(pd - pc);
			t = (T)(pn - pd - 1);
			if (s > t) s = t;
			for (T *pl = pb, *pm = pn - s; s; --s, ++pl, ++pm) swp(pl, pm);
			s = (T)(pb - pa);
			t = (T)(pd - pc);
			// Smaller keys first, then the equal group, then larger keys.
			if (t > 0) st.push_back(Task{p + n - t, t, nullptr});
			st.push_back(Task{p + s, -1, p + n - t - 1});
			if (s > 0) st.push_back(Task{p, s, nullptr});
		}
	}

	T* I = nullptr;  // group array
	T* V = nullptr;  // rank array
	T r = 0;         // input symbols per chunk symbol
	T h = 0;         // sorted depth
	std::vector<Task> stack_;
};

#endif  // TOVRA_LS_H_
