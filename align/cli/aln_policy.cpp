#include "aln_policy.h"

#include <iostream>
#include <sstream>

#include "elist.h"
#include "opt_parse.h"
#include "scoring.h"
#include "tokenize.h"
#include "whole_number.h"

// Memory category of the token lists.
static const int kMiscCat = 9;

// Numbers of the policy string: the whole token must be the number (a
// whole number of the type, or a decimal one for the real values); anything
// else ends the run with a message and status 1.
[[noreturn]] static void badNumber(const std::string& problem) {
	std::cerr << "Error: alignment policy value " << problem << std::endl;
	throw 1;
}

template <typename T>
static T toWhole(const std::string& tok) {
	T v = 0;
	const WholeNumber r = parseWhole<T>(tok.c_str(), v);
	if (r != WholeNumber::OK) badNumber(wholeNumberProblem<T>(tok.c_str(), r));
	return v;
}

static int toInt(const std::string& tok) { return toWhole<int>(tok); }

static uint64_t toCount(const std::string& tok) { return toWhole<uint64_t>(tok); }

static double toReal(const std::string& tok) {
	double v = 0.0;
	if (!parseDecimal(tok.c_str(), v)) badNumber("'" + tok + "' is not a number");
	return v;
}

int parseFuncType(const std::string& otype) {
	return SimpleFunc::parseType(otype);
}

// Sets the fields of f named by the tokens present: type, constant,
// coefficient, lower bound, upper bound; tokens past the fifth are ignored.
static void setFunc(SimpleFunc& f, const EList<std::string>& ctoks) {
	if (ctoks.size() >= 1) f.setType(parseFuncType(ctoks[0]));
	if (ctoks.size() >= 2) f.setConst(toReal(ctoks[1]));
	if (ctoks.size() >= 3) f.setCoeff(toReal(ctoks[2]));
	if (ctoks.size() >= 4) f.setMin(toReal(ctoks[3]));
	if (ctoks.size() >= 5) f.setMax(toReal(ctoks[4]));
}

// "Error parsing alignment policy setting 'KEY'" + text, then the policy.
[[noreturn]] static void keyError(const std::string& key, const char* text, const std::string& policy) {
	std::cerr << "Error parsing alignment policy setting '" << key << "'" << text << std::endl
	          << "Policy: '" << policy << "'" << std::endl;
	throw 1;
}

// The one-line form for a key given too many tokens.
[[noreturn]] static void countError(const std::string& key, const char* text, size_t n, const std::string& policy) {
	std::cerr << "Error parsing alignment policy setting '" << key << text << "had " << n << ".  "
	          << "Policy: '" << policy << "'" << std::endl;
	throw 1;
}

// The numbered form for a setting that is malformed as a whole.
[[noreturn]] static void settingError(size_t setting, const std::string& text, const std::string& policy) {
	std::cerr << "Error parsing alignment policy setting " << setting << text << std::endl
	          << "Policy: " << policy << std::endl;
	throw 1;
}

// Penalties that the scoring tables cannot take: a negative mismatch or N
// penalty, or a largest mismatch penalty below 1.
static void checkMismatchPenalties(int mmMax, int mmMin) {
	if (mmMax < 1) {
		std::cerr << "Error: Maximum mismatch penalty (" << mmMax << ") must be at least 1" << std::endl;
		throw 1;
	}
	if (mmMin < 0) {
		std::cerr << "Error: Minimum mismatch penalty (" << mmMin << ") must not be negative" << std::endl;
		throw 1;
	}
}

void SeedAlignmentPolicy::parseString(
    const std::string& policy,
    bool local,
    bool noisyHpolymer,
    bool ignoreQuals,
    int& bonusMatchType,
    int& bonusMatch,
    int& penMmcType,
    int& penMmcMax,
    int& penMmcMin,
    int& penNType,
    int& penN,
    int& penRdGapConst,
    int& penRfGapConst,
    int& penRdGapLinear,
    int& penRfGapLinear,
    SimpleFunc& scoreMin,
    SimpleFunc& nCeil,
    bool& penNCatPair,
    int& multiseedMms,
    int& multiseedLen,
    SimpleFunc& msIval,
    uint64_t& failStreak,
    uint64_t& nSeedRounds,
    SimpleFunc& penIntronLen) {
	const int gapLinearStart = noisyHpolymer ? 1 : 3;
	bonusMatchType = COST_MODEL_CONSTANT;
	bonusMatch = local ? 2 : 0;
	penMmcType = ignoreQuals ? COST_MODEL_CONSTANT : COST_MODEL_QUALITY;
	penMmcMax = 6;
	penMmcMin = 2;
	penNType = COST_MODEL_CONSTANT;
	penN = 1;
	penRdGapConst = noisyHpolymer ? 3 : 5;
	penRfGapConst = noisyHpolymer ? 3 : 5;
	penRdGapLinear = gapLinearStart;
	penRfGapLinear = gapLinearStart;
	if (local) {
		scoreMin.init(SIMPLE_FUNC_LOG, 0.0, 10.0);
	} else {
		scoreMin.init(SIMPLE_FUNC_CONST, -18.0, 0.0);
	}
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, DBL_MAX, 0.0, (double)0.15f);
	penNCatPair = false;
	multiseedMms = 0;
	multiseedLen = 22;
	msIval.init(SIMPLE_FUNC_SQRT, 1.0, DBL_MAX, 0.0, (double)1.15f);

	EList<std::string> settings(kMiscCat);
	EList<std::string> pieces(kMiscCat);
	EList<std::string> ctoks(kMiscCat);
	tokenize(policy, ';', settings);
	for (size_t i = 0; i < settings.size(); i++) {
		const size_t setno = i + 1;
		pieces.clear();
		tokenize(settings[i], '=', pieces);
		if (pieces.size() != 2) settingError(setno, "; must be bisected by = sign", policy);
		const std::string tag = pieces[0];
		const std::string val = pieces[1];
		ctoks.clear();
		tokenize(val, ',', ctoks);
		if (ctoks.empty()) settingError(setno, "; RHS must have at least 1 token", policy);
		for (size_t j = 0; j < ctoks.size(); j++) {
			if (ctoks[j].empty()) {
				std::ostringstream os;
				os << "; token " << (j + 1) << " on RHS had length=0";
				settingError(setno, os.str(), policy);
			}
		}
		const size_t n = ctoks.size();
		if (tag == "MA") {
			// Match bonus.
			if (n != 1) settingError(setno, "; RHS must have 1 token", policy);
			bonusMatch = toInt(ctoks[0]);
		} else if (tag == "MMP") {
			// Mismatch penalty: Cxx constant, Q[,max[,min]] quality-scaled, R rounded.
			if (n > 3) keyError(tag, "; RHS must have at most 3 tokens", policy);
			const std::string& t0 = ctoks[0];
			if (t0[0] == 'C') {
				if (t0.length() > 1) penMmcMax = toInt(t0.substr(1));
				penMmcMin = penMmcMax;
				penMmcType = COST_MODEL_CONSTANT;
				checkMismatchPenalties(penMmcMax, penMmcMin);
			} else if (t0[0] == 'Q') {
				penMmcMax = n >= 2 ? toInt(ctoks[1]) : 6;
				penMmcMin = n >= 3 ? toInt(ctoks[2]) : 2;
				if (penMmcMin > penMmcMax) {
					std::cerr << "Error: Maximum mismatch penalty (" << penMmcMax
					          << ") is less than minimum penalty (" << penMmcMin << ")" << std::endl;
					throw 1;
				}
				checkMismatchPenalties(penMmcMax, penMmcMin);
				penMmcType = COST_MODEL_QUALITY;
			} else if (t0[0] == 'R') {
				penMmcType = COST_MODEL_ROUNDED;
			} else {
				keyError(tag, "; RHS must start with C, Q or R", policy);
			}
		} else if (tag == "NP") {
			// Penalty for an N in the read or the reference.
			if (n != 1) keyError(tag, "; RHS must have 1 token", policy);
			const std::string& t0 = ctoks[0];
			if (t0[0] == 'C') {
				if (t0.length() > 1) penN = toInt(t0.substr(1));
				penNType = COST_MODEL_CONSTANT;
				if (penN < 0) {
					std::cerr << "Error: N penalty (" << penN << ") must not be negative" << std::endl;
					throw 1;
				}
			} else if (t0[0] == 'Q') {
				penNType = COST_MODEL_QUALITY;
			} else if (t0[0] == 'R') {
				penNType = COST_MODEL_ROUNDED;
			} else {
				keyError(tag, "; RHS must start with C, Q or R", policy);
			}
		} else if (tag == "RDG" || tag == "RFG") {
			// Read or reference gap open[,extend].
			int& open = tag == "RDG" ? penRdGapConst : penRfGapConst;
			int& extend = tag == "RDG" ? penRdGapLinear : penRfGapLinear;
			open = toInt(ctoks[0]);
			extend = n >= 2 ? toInt(ctoks[1]) : gapLinearStart;
		} else if (tag == "MIN") {
			setFunc(scoreMin, ctoks);
		} else if (tag == "NCEIL") {
			setFunc(nCeil, ctoks);
		} else if (tag == "SEED") {
			// Seed mismatches[,length]; the length falls back to 22.
			if (n > 2) countError(tag, "'; RHS must have 1 or 2 tokens, ", n, policy);
			multiseedMms = toInt(ctoks[0]);
			if (multiseedMms > 1) {
				std::cerr << "Error: -N was set to " << multiseedMms << ", but cannot be set greater than 1"
				          << std::endl;
				throw 1;
			}
			if (multiseedMms < 0) {
				std::cerr << "Error: -N was set to a number less than 0 (" << multiseedMms << ")" << std::endl;
				throw 1;
			}
			multiseedLen = n >= 2 ? toInt(ctoks[1]) : 22;
		} else if (tag == "SEEDLEN") {
			if (n > 1) countError(tag, "'; RHS must have 1 token, ", n, policy);
			multiseedLen = toInt(ctoks[0]);
		} else if (tag == "DPS") {
			// Failed extensions in a row before giving up.
			if (n > 1) countError(tag, "'; RHS must have 1 token, ", n, policy);
			failStreak = toCount(ctoks[0]);
		} else if (tag == "ROUNDS") {
			if (n > 1) countError(tag, "'; RHS must have 1 token, ", n, policy);
			nSeedRounds = toCount(ctoks[0]);
		} else if (tag == "IVAL") {
			setFunc(msIval, ctoks);
		} else if (tag == "INTRONLEN") {
			setFunc(penIntronLen, ctoks);
		} else {
			std::cerr << "Unexpected alignment policy setting "
			          << "'" << tag << "'" << std::endl
			          << "Policy: '" << policy << "'" << std::endl;
			throw 1;
		}
	}
}
