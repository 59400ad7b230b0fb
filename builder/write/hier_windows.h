#ifndef TOVRA_HIER_WINDOWS_H_
#define TOVRA_HIER_WINDOWS_H_

// Cutting references into the overlapping windows of the local indexes:
// window k of a reference covers positions [k * local_index_step,
// k * local_index_step + local_index_size), clipped at the reference's span.
// References are numbered as in the global index: a sequence without any
// base takes no number and gets no window.

#include <cstdint>

#include "ds.h"
#include "hier_idx.h"
#include "ref_read.h"

// The records of one window, clipped to it (offsets count from its start).
typedef EList<RefRecord, 1> WindowRecords;

// Per numbered reference, its windows' record lists in window order.
typedef EList<EList<WindowRecords> > AllWindowRecords;

// Fills `all` (emptied first) and `refSpans` (one span per numbered
// reference); returns the number of windows. A record list whose first
// record is not marked first prints a message and throws 1.
uint32_t cutWindows(const EList<RefRecord>& szs, AllWindowRecords& all,
                    EList<uint32_t>& refSpans);

// The number of bases of a window's records (its text length) and of those
// among them in its first local_index_step positions (what the window adds to the
// running offset in the joined text; a reference's last window counts all).
void windowBaseCounts(const WindowRecords& recs, bool lastOfRef, uint32_t& textLen,
                      uint32_t& prefixLen);

// Refuses, with a message and throw 1, a local sample rate whose samples
// cannot be counted in the 16-bit words of the local index of the largest
// window of these records (its positions, the reference's span at most).
void checkLocalBuildInput(const EList<RefRecord>& szs, int32_t localOffRate);

// Size of window k of a reference of the given span.
inline uint32_t windowSize(uint32_t span, uint32_t k) {
	uint32_t rest = span - k * local_index_step;
	return rest < local_index_size ? rest : local_index_size;
}

#endif  // TOVRA_HIER_WINDOWS_H_
