#include "run_outputs.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <vector>

#include "aligner_opts.h"
#include "index_locate.h"
#include "pat.h"
#include "staged_files.h"
#include "tokenize.h"

namespace {

const char* const kRun = "alignment run";

// What makes two paths the same file.
struct FileId {
	bool exists;
	bool regular;
	dev_t dev;
	ino_t ino;
	std::string path;  // when it does not exist: its folder resolved
};

FileId identify(const std::string& path) {
	FileId id;
	struct stat st;
	id.exists = stat(path.c_str(), &st) == 0;
	id.regular = id.exists && S_ISREG(st.st_mode);
	id.dev = id.exists ? st.st_dev : 0;
	id.ino = id.exists ? st.st_ino : 0;
	id.path = path;
	if (!id.exists) {
		const size_t slash = path.rfind('/');
		const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
		char* real = realpath(dir.c_str(), nullptr);
		if (real != nullptr) {
			id.path = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
			free(real);
		}
	}
	return id;
}

bool sameFile(const FileId& a, const FileId& b) {
	if (a.exists != b.exists) return false;
	if (a.exists) return a.dev == b.dev && a.ino == b.ino;
	return a.path == b.path;
}

struct Named {
	std::string path;
	const char* what;
	FileId id;
};

void add(std::vector<Named>& files, const std::string& path, const char* what) {
	if (path.empty() || path == "-") return;
	files.push_back(Named{path, what, identify(path)});
}

}  // namespace

void refuseAliasedOutputs(const std::string& indexBase, const std::string& samOut) {
	std::vector<Named> outputs, inputs;
	add(outputs, samOut, "alignment output");
	if (metricsIval > 0) add(outputs, metricsFile, "metrics output");
	add(outputs, novelSpliceSiteOutfile, "novel splice-site output");
	if (format != PAT_CMDLINE) {
		for (const StrList* l : {&queries, &mates1, &mates2, &mates12, &qualities, &qualities1,
		                         &qualities2}) {
			for (size_t i = 0; i < l->size(); i++) add(inputs, (*l)[i], "read input");
		}
	}
	if (!origString.empty()) {
		EList<std::string> origs;
		tokenize(origString, ",", origs);
		for (size_t i = 0; i < origs.size(); i++) add(inputs, origs[i], "reference input");
	}
	std::vector<std::string> bases{indexBase};
	const char* dir = getenv("ZORLEN2_INDEXES");
	if (dir != nullptr) bases.push_back(std::string(dir) + "/" + indexBase);
	for (const std::string& b : bases) {
		for (size_t i = 0; i < kIndexFiles; i++) add(inputs, b + kIndexFileSuffixes[i], "index file");
	}
	add(inputs, knownSpliceSiteInfile, "known splice-site input");
	add(inputs, novelSpliceSiteInfile, "novel splice-site input");
	for (size_t i = 0; i < outputs.size(); i++) {
		const Named& o = outputs[i];
		// A device or a pipe is written as it is: nothing there to destroy.
		if (o.id.exists && !o.id.regular) continue;
		const Named* clash = nullptr;
		for (size_t j = 0; j < i && clash == nullptr; j++) {
			if (sameFile(o.id, outputs[j].id)) clash = &outputs[j];
		}
		for (size_t j = 0; j < inputs.size() && clash == nullptr; j++) {
			if (sameFile(o.id, inputs[j].id)) clash = &inputs[j];
		}
		if (clash != nullptr) {
			std::cerr << "Error: the " << o.what << " \"" << o.path << "\" is the same file as the "
			          << clash->what << " \"" << clash->path << "\"" << std::endl;
			throw 1;
		}
	}
}

std::string stagedOutputPath(const std::string& name) { return stageBeside(name, kRun); }

void beginRunOutputs() {
	resetStagedFiles();
	armStagedFiles({SIGINT, SIGTERM, SIGHUP, SIGXFSZ});
}

void commitRunOutputs() {
	if (!commitStagedFiles()) throw 1;
}

void discardRunOutputs() { discardStagedFiles(); }
