#ifndef TOVRA_THREADS_H_
#define TOVRA_THREADS_H_

// The small thread layer of the system: threads started from a function and
// an argument and joined, and a spin lock that yields the processor between
// attempts. Locks are taken through the scoped guard ThreadSafe (mem_tally.h)
// or, by the read sources, through lock() and unlock() directly.

#include <sched.h>

#include <atomic>
#include <thread>

namespace tthread {

// Spin lock over one atomic word. Copying yields a new, unlocked lock, so
// objects that hold one stay copyable while it is not held.
class fast_mutex {
public:
	fast_mutex() : locked_(false) {}
	fast_mutex(const fast_mutex&) : locked_(false) {}
	fast_mutex& operator=(const fast_mutex&) { return *this; }

	void lock() {
		while (locked_.exchange(true, std::memory_order_acquire)) {
			sched_yield();
		}
	}

	bool try_lock() { return !locked_.exchange(true, std::memory_order_acquire); }

	void unlock() { locked_.exchange(false, std::memory_order_release); }

private:
	std::atomic<bool> locked_;
};

// A thread that runs func(arg) from construction until joined.
class thread {
public:
	thread() = default;
	thread(void (*func)(void*), void* arg) : impl_(func, arg) {}
	thread(const thread&) = delete;
	thread& operator=(const thread&) = delete;
	~thread() {
		if (impl_.joinable()) impl_.join();
	}

	bool joinable() const { return impl_.joinable(); }
	void join() { impl_.join(); }

	static unsigned hardware_concurrency() { return std::thread::hardware_concurrency(); }

private:
	std::thread impl_;
};

}  // namespace tthread

#endif  // TOVRA_THREADS_H_
