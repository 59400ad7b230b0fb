#ifndef TOVRA_OUTPUT_TARGET_H_
#define TOVRA_OUTPUT_TARGET_H_

// Where the bytes written to an output name finally land, so that an output
// given through a symbolic link is staged beside the file the link points
// to and replaced there, the link staying a link.

#include <string>

// The folder part of a path, its last slash included ("" for a bare name).
std::string folderOf(const std::string& path);

// `path` with the symbolic links of its last component followed, chain by
// chain, a relative link target taken from the folder of its link; the end
// of a dangling link is the name it points to. Links of the process file
// system (/proc/self/fd/N, where /dev/stdout leads) stand for an open file,
// not a path: at one of those, or after 40 links (a loop), the chain is
// left unresolved and the result is a link (the caller writes through it).
std::string outputTarget(const std::string& path);

#endif  // TOVRA_OUTPUT_TARGET_H_
