#ifndef TOVRA_COORD_H_
#define TOVRA_COORD_H_

// Positions and stretches on the reference genome: a reference id, an offset
// and an orientation, and such a coordinate with a length.

#include <cstdint>
#include <ostream>

#include "assert_helpers.h"
#include "limit.h"

class Coord {
public:
	Coord() { reset(); }
	Coord(const Coord& c) { init(c); }
	Coord(int64_t rf, int64_t of, bool fw) { init(rf, of, fw); }

	Coord& operator=(const Coord& c) = default;

	void init(int64_t rf, int64_t of, bool fw) {
		ref_ = rf;
		off_ = of;
		orient_ = fw ? 1 : 0;
	}

	void init(const Coord& c) {
		ref_ = c.ref_;
		off_ = c.off_;
		orient_ = c.orient_;
	}

	void reset() {
		ref_ = off_ = MAX_I64;
		orient_ = -1;
	}

	// Set exactly when neither the reference nor the offset is the sentinel.
	bool inited() const { return ref_ != MAX_I64 && off_ != MAX_I64; }

	bool fw() const {
		assert(inited());
		return orient_ == 1;
	}

	int64_t ref() const { return ref_; }
	int64_t off() const { return off_; }
	int orient() const { return orient_; }

	void setOff(int64_t of) { off_ = of; }
	void adjustOff(int64_t delta) { off_ += delta; }

	// Reference, then orientation (reverse complement first), then offset.
	bool operator<(const Coord& o) const {
		if (ref_ != o.ref_) return ref_ < o.ref_;
		if (orient_ != o.orient_) return orient_ < o.orient_;
		return off_ < o.off_;
	}

	bool operator==(const Coord& o) const {
		assert(inited());
		assert(o.inited());
		return ref_ == o.ref_ && off_ == o.off_ && fw() == o.fw();
	}

	bool repOk() const;

private:
	int64_t ref_;
	int64_t off_;
	int orient_;  // 1 forward, 0 reverse complement, -1 unset
};

// Writes ref:off; the orientation is not shown.
std::ostream& operator<<(std::ostream& out, const Coord& c);

class Interval {
public:
	Interval() { reset(); }

	void init(int64_t rf, int64_t of, bool fw, int64_t len) {
		upstream_.init(rf, of, fw);
		len_ = len;
	}

	void reset() {
		upstream_.reset();
		len_ = 0;
	}

	bool inited() const {
		if (upstream_.inited()) {
			assert_gt(len_, 0);
			return true;
		}
		return false;
	}

	void adjustOff(int64_t delta) { upstream_.adjustOff(delta); }

	const Coord& upstream() const { return upstream_; }
	int64_t len() const { return len_; }

	bool operator==(const Interval& o) const {
		return upstream_ == o.upstream_ && len_ == o.len_;
	}

	bool repOk() const;

private:
	Coord upstream_;  // where the stretch begins
	int64_t len_;     // positions covered; above 0 once set
};

// Writes ref:off+len.
std::ostream& operator<<(std::ostream& out, const Interval& iv);

#endif  // TOVRA_COORD_H_
