#ifndef TOVRA_TESTS_SAM_RECORDS_H_
#define TOVRA_TESTS_SAM_RECORDS_H_

// SAM records as the aligner writes them, parsed, and an independent check
// of an aligned record against the genome it was aligned to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "align_cli_util.h"

namespace aligncli {

struct Rec {
	std::string qname;
	int flag = 0;
	std::string rname;
	uint64_t pos = 0;
	int mapq = 0;
	std::string cigar;
	std::string rnext;
	uint64_t pnext = 0;
	int64_t tlen = 0;
	std::string seq, qual;
	std::map<std::string, std::string> tags;  // "XS:A" -> "+"
	std::vector<std::string> tagList;
	bool has(const std::string& t) const { return tags.count(t) > 0; }
	bool unaligned() const { return (flag & 4) != 0; }
	bool secondary() const { return (flag & 256) != 0; }
	int mate() const { return (flag & 64) ? 1 : (flag & 128) ? 2 : 0; }
};

inline Rec parse(const std::string& line) {
	std::vector<std::string> f = fields(line);
	Rec r;
	if (f.size() < 11) {
		ADD_FAILURE() << "short record: " << line;
		return r;
	}
	r.qname = f[0];
	r.flag = std::stoi(f[1]);
	r.rname = f[2];
	r.pos = std::stoull(f[3]);
	r.mapq = std::stoi(f[4]);
	r.cigar = f[5];
	r.rnext = f[6];
	r.pnext = std::stoull(f[7]);
	r.tlen = std::stoll(f[8]);
	r.seq = f[9];
	r.qual = f[10];
	for (size_t i = 11; i < f.size(); i++) {
		if (f[i].size() < 5) {
			ADD_FAILURE() << "bad tag " << f[i] << " in " << line;
			continue;
		}
		std::string key = f[i].substr(0, 4);
		r.tagList.push_back(f[i].substr(0, 2));
		r.tags[key] = f[i].substr(5);
	}
	return r;
}

inline std::vector<Rec> parseSam(const std::string& sam) {
	std::vector<Rec> v;
	for (const std::string& l : records(sam)) v.push_back(parse(l));
	return v;
}

struct CigarOp {
	char op;
	uint64_t len;
};

inline std::vector<CigarOp> cigarOps(const std::string& c) {
	std::vector<CigarOp> v;
	uint64_t n = 0;
	for (char ch : c) {
		if (isdigit((unsigned char)ch)) {
			n = n * 10 + (uint64_t)(ch - '0');
		} else {
			v.push_back({ch, n});
			n = 0;
		}
	}
	return v;
}

// Checks one aligned record against the genome, its sequences seqs
// (upper case, N in the gaps) named by names: the CIGAR's read length is
// SEQ's; the reference rebuilt from the read, CIGAR and MD:Z equals the
// genome at POS; NM counts mismatches and gap bases; N implies XS:A; no tag
// repeats; QNAME is 1 to 254 characters. Returns "" when all hold.
inline std::string checkRecord(const Rec& r, const std::vector<std::string>& names,
                               const std::vector<std::string>& seqs) {
	std::ostringstream err;
	if (r.qname.empty() || r.qname.size() > 254) err << "bad QNAME length; ";
	std::set<std::string> seen;
	for (const std::string& t : r.tagList) {
		if (!seen.insert(t).second) err << "tag " << t << " twice; ";
	}
	if (r.unaligned()) return err.str();
	auto it = std::find(names.begin(), names.end(), r.rname);
	if (it == names.end()) return err.str() + "unknown RNAME " + r.rname;
	const std::string& chr = seqs[(size_t)(it - names.begin())];
	const std::vector<CigarOp> ops = cigarOps(r.cigar);
	uint64_t qlen = 0, span = 0;
	bool spliced = false;
	for (const CigarOp& o : ops) {
		if (o.op == 'M' || o.op == 'I' || o.op == 'S' || o.op == '=' || o.op == 'X') qlen += o.len;
		if (o.op == 'M' || o.op == 'D' || o.op == 'N' || o.op == '=' || o.op == 'X') span += o.len;
		if (o.op == 'N') spliced = true;
	}
	if (r.pos == 0 || r.pos - 1 + span > chr.size()) return err.str() + "alignment runs past the reference";
	if (r.seq != "*" && qlen != r.seq.size()) err << "CIGAR length " << qlen << " != SEQ; ";
	// An intron with a canonical motif (GT..AG, or CT..AC on the reverse
	// strand) tells the transcript's strand, so the record has XS:A; the
	// search leaves other motifs (GC..AG, AT..AC) strandless.
	if (spliced && !r.has("XS:A")) {
		bool canonical = true;
		std::string motifs;
		uint64_t p = r.pos - 1;
		for (const CigarOp& o : ops) {
			if (o.op == 'N') {
				const std::string m = chr.substr(p, 2) + ".." + chr.substr(p + o.len - 2, 2);
				canonical = canonical && (m == "GT..AG" || m == "CT..AC");
				motifs += " " + m;
			}
			if (o.op == 'M' || o.op == 'D' || o.op == 'N') p += o.len;
		}
		if (canonical) err << "N at canonical motifs without XS:A (" << motifs << "); ";
	}
	if (!r.has("MD:Z") || !r.has("NM:i")) return err.str() + "no MD:Z or NM:i";
	if (r.seq == "*") return err.str();
	// Reference bases of the M and D operations, from the read and MD:Z.
	std::string md = r.tags.at("MD:Z");
	std::string aligned;  // read bases under M, in order
	std::string genomeRef;
	uint64_t rp = 0, gp = r.pos - 1, nm = 0;
	for (const CigarOp& o : ops) {
		switch (o.op) {
		case 'S': rp += o.len; break;
		case 'I': rp += o.len; nm += o.len; break;
		case 'M':
			aligned += r.seq.substr(rp, o.len);
			genomeRef += chr.substr(gp, o.len);
			rp += o.len;
			gp += o.len;
			break;
		case 'D':
			aligned += std::string(o.len, '^');
			genomeRef += chr.substr(gp, o.len);
			gp += o.len;
			nm += o.len;
			break;
		case 'N': gp += o.len; break;
		default: err << "unexpected CIGAR op " << o.op << "; ";
		}
	}
	std::string rebuilt;
	size_t ai = 0, i = 0;
	while (i < md.size()) {
		if (isdigit((unsigned char)md[i])) {
			uint64_t n = 0;
			while (i < md.size() && isdigit((unsigned char)md[i])) n = n * 10 + (uint64_t)(md[i++] - '0');
			for (uint64_t k = 0; k < n && ai < aligned.size(); k++) {
				if (aligned[ai] == '^') err << "MD match over a deletion; ";
				rebuilt += aligned[ai++];
			}
		} else if (md[i] == '^') {
			i++;
			while (i < md.size() && isalpha((unsigned char)md[i])) {
				if (ai >= aligned.size() || aligned[ai] != '^') err << "MD deletion not in CIGAR; ";
				rebuilt += md[i++];
				ai++;
			}
		} else {
			if (ai < aligned.size() && aligned[ai] == md[i]) err << "MD mismatch equals read; ";
			rebuilt += md[i++];
			ai++;
			nm++;
		}
	}
	if (ai != aligned.size()) err << "MD covers " << ai << " of " << aligned.size() << " bases; ";
	if (rebuilt != genomeRef) err << "rebuilt reference differs from the genome; ";
	if (std::to_string(nm) != r.tags.at("NM:i")) err << "NM " << r.tags.at("NM:i") << " != " << nm << "; ";
	return err.str();
}

}  // namespace aligncli

#endif  // TOVRA_TESTS_SAM_RECORDS_H_
