#ifndef TOVRA_SIMPLE_FUNC_H_
#define TOVRA_SIMPLE_FUNC_H_

// A function of the read length (or of an intron length): a constant, linear,
// square-root or natural-log term, clamped to [min, max] and converted to an
// integer type. The bounds -DBL_MAX and DBL_MAX double as sentinels that
// convert to the limits of the result type.

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

enum {
	SIMPLE_FUNC_CONST = 1,
	SIMPLE_FUNC_LINEAR = 2,
	SIMPLE_FUNC_SQRT = 3,
	SIMPLE_FUNC_LOG = 4
};

class SimpleFunc {
public:
	SimpleFunc() : type_(0), min_(0.0), max_(0.0), const_(0.0), coeff_(0.0) {}

	void init(int type, double cnst, double coeff) {
		init(type, -DBL_MAX, DBL_MAX, cnst, coeff);
	}

	// Bounds come before the terms.
	void init(int type, double mn, double mx, double cnst, double coeff) {
		type_ = type;
		min_ = mn;
		max_ = mx;
		const_ = cnst;
		coeff_ = coeff;
	}

	void setType(int type) { type_ = type; }
	void setConst(double c) { const_ = c; }
	void setCoeff(double c) { coeff_ = c; }
	void setMin(double m) { min_ = m; }
	void setMax(double m) { max_ = m; }

	// Unsets the kind only; the numbers stay so that setType restores them.
	void reset() { type_ = 0; }
	bool initialized() const { return type_ != 0; }

	int getType() const { return type_; }
	double getMin() const { return min_; }
	double getMax() const { return max_; }
	double getConst() const { return const_; }
	double getCoeff() const { return coeff_; }

	// Evaluates at x; throws 1 for an unset function.
	template <typename T>
	T f(double x) const {
		double v = eval(x);
		if (v == DBL_MAX) return std::numeric_limits<T>::max();
		if (v == -DBL_MAX) return std::numeric_limits<T>::lowest();
		return convert<T>(v);
	}

	static int parseType(const std::string& s);

	static SimpleFunc parse(const std::string& s, double defaultConst,
	                        double defaultCoeff, double defaultMin,
	                        double defaultMax);

private:
	// Clamped value in double precision.
	double eval(double x) const;

	// Truncates toward zero, saturating at the limits of T (NaN cannot reach
	// here: clamping turns it into max_).
	template <typename T>
	static T convert(double v) {
		const double hi = static_cast<double>(std::numeric_limits<T>::max());
		const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
		if (!(v < hi)) return std::numeric_limits<T>::max();
		if (!(v > lo)) return std::numeric_limits<T>::lowest();
		return static_cast<T>(v);
	}

	int type_;
	double min_;
	double max_;
	double const_;
	double coeff_;
};

#endif  // TOVRA_SIMPLE_FUNC_H_
