#include "simple_func.h"

#include <iostream>
#include <sstream>

double SimpleFunc::eval(double x) const {
	double X;
	switch (type_) {
		case SIMPLE_FUNC_CONST: X = 0.0; break;
		case SIMPLE_FUNC_LINEAR: X = x; break;
		case SIMPLE_FUNC_SQRT: X = std::sqrt(x); break;
		case SIMPLE_FUNC_LOG: X = std::log(x); break;
		default:
			std::cerr << "Error: Evaluating a function of read length that was never set" << std::endl;
			throw 1;
	}
	double v = const_ + coeff_ * X;
	// Order matters: NaN ends as max_, and min_ wins over max_ when they cross.
	if (!(v < max_)) v = max_;
	if (!(min_ < v)) v = min_;
	return v;
}

int SimpleFunc::parseType(const std::string& s) {
	if (s == "C" || s == "Constant") return SIMPLE_FUNC_CONST;
	if (s == "L" || s == "Linear") return SIMPLE_FUNC_LINEAR;
	if (s == "S" || s == "Sqrt") return SIMPLE_FUNC_SQRT;
	if (s == "G" || s == "Log") return SIMPLE_FUNC_LOG;
	std::cerr << "Error: Bad function type '" << s
	          << "'.  Should be C (constant), L (linear), "
	          << "S (square root) or G (natural log)." << std::endl;
	throw 1;
}

// A numeric token without a number yields 0; one beyond the double range
// gives the largest finite value of its sign, as stream extraction does.
static double parseNumber(const std::string& tok) {
	std::istringstream is(tok);
	double d = 0.0;
	is >> d;
	return d;
}

SimpleFunc SimpleFunc::parse(const std::string& s, double defaultConst,
                             double defaultCoeff, double defaultMin,
                             double defaultMax) {
	// Split at commas; an empty text gives no token and a trailing comma adds
	// no empty token, but an empty token between two commas counts.
	std::string toks[5];
	size_t ntok = 0;
	size_t start = 0;
	while (start < s.length() && ntok < 5) {
		size_t comma = s.find(',', start);
		if (comma == std::string::npos) {
			toks[ntok++] = s.substr(start);
			break;
		}
		toks[ntok++] = s.substr(start, comma - start);
		start = comma + 1;
	}
	SimpleFunc fn;
	int type = 0;
	if (ntok >= 1) type = parseType(toks[0]);
	double c = ntok >= 2 ? parseNumber(toks[1]) : defaultConst;
	double k = ntok >= 3 ? parseNumber(toks[2]) : defaultCoeff;
	double mn = ntok >= 4 ? parseNumber(toks[3]) : defaultMin;
	double mx = ntok >= 5 ? parseNumber(toks[4]) : defaultMax;
	fn.init(type, mn, mx, c, k);
	return fn;
}
