#include "run_outputs.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <vector>

#include "aligner_opts.h"
#include "arg_file.h"
#include "index_locate.h"
#include "output_target.h"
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

FileId fromStat(bool exists, const struct stat& st, const std::string& path) {
	FileId id;
	id.exists = exists;
	id.regular = exists && S_ISREG(st.st_mode);
	id.dev = exists ? st.st_dev : 0;
	id.ino = exists ? st.st_ino : 0;
	id.path = path;
	return id;
}

FileId identify(const std::string& path) {
	struct stat st;
	FileId id = fromStat(stat(path.c_str(), &st) == 0, st, path);
	if (!id.exists) {
		// A name not there yet, or the end of a dangling link: the name
		// that writing would create, its folder resolved.
		const std::string target = outputTarget(path);
		const std::string folder = folderOf(target);
		char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
		if (real != nullptr) {
			id.path = std::string(real) + "/" + target.substr(folder.size());
			free(real);
		}
	}
	return id;
}

// A standard stream when it is a regular file (a redirection), else one
// that exists but is compared with nothing: a terminal, a pipe, a device.
FileId identifyStream(int fd, const char* name) {
	struct stat st;
	FileId id = fromStat(fstat(fd, &st) == 0, st, name);
	id.exists = id.exists && id.regular;
	return id;
}

bool sameFile(const FileId& a, const FileId& b) {
	if (a.exists != b.exists) return false;
	if (a.exists) return a.dev == b.dev && a.ino == b.ino;
	return a.path == b.path;
}

struct Named {
	std::string path;
	const char* stream;  // a standard stream: its name, else none
	const char* what;
	FileId id;
};

void add(std::vector<Named>& files, const std::string& path, const char* what) {
	if (!path.empty()) files.push_back(Named{path, nullptr, what, identify(path)});
}

// A read file named "-" is standard input; elsewhere "-" is a file name.
void addReadInput(std::vector<Named>& files, const std::string& path) {
	if (path != "-") {
		add(files, path, "read input");
	} else {
		files.push_back(Named{"-", "standard input", "read input", identifyStream(STDIN_FILENO, "-")});
	}
}

// A standard stream that is no file (a terminal, a pipe) is no one's alias.
bool comparable(const Named& f) { return f.stream == nullptr || f.id.exists; }

// How a file is named in the refusal.
std::string shown(const Named& f) {
	if (f.stream != nullptr) return std::string(" (") + f.stream + ")";
	return " \"" + f.path + "\"";
}

}  // namespace

void refuseAliasedOutputs(const std::string& indexBase, const std::string& samOut) {
	std::vector<Named> outputs, inputs;
	if (samOut.empty()) {
		outputs.push_back(Named{"", "standard output", "alignment output",
		                        identifyStream(STDOUT_FILENO, "")});
	} else {
		add(outputs, samOut, "alignment output");
	}
	if (metricsIval > 0) add(outputs, metricsFile, "metrics output");
	add(outputs, novelSpliceSiteOutfile, "novel splice-site output");
	if (format != PAT_CMDLINE) {
		for (const StrList* l : {&queries, &mates1, &mates2, &mates12, &qualities, &qualities1,
		                         &qualities2}) {
			for (size_t i = 0; i < l->size(); i++) addReadInput(inputs, (*l)[i]);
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
	// The argument file is read on after this run.
	if (currentArgFile() != nullptr) add(inputs, currentArgFile(), "argument file");
	for (size_t i = 0; i < outputs.size(); i++) {
		const Named& o = outputs[i];
		// A device or a pipe is written as it is: nothing there to destroy.
		if (o.id.exists && !o.id.regular) continue;
		if (!comparable(o)) continue;
		const Named* clash = nullptr;
		for (size_t j = 0; j < i && clash == nullptr; j++) {
			if (comparable(outputs[j]) && sameFile(o.id, outputs[j].id)) clash = &outputs[j];
		}
		for (size_t j = 0; j < inputs.size() && clash == nullptr; j++) {
			if (comparable(inputs[j]) && sameFile(o.id, inputs[j].id)) clash = &inputs[j];
		}
		if (clash != nullptr) {
			std::cerr << "Error: the " << o.what << shown(o) << " is the same file as the "
			          << clash->what << shown(*clash) << std::endl;
			throw 1;
		}
	}
}

std::string stagedOutputPath(const std::string& name) { return stageBeside(name, kRun); }

void beginRunOutputs() {
	resetStagedFiles();
	armStagedFiles({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ});
}

void commitRunOutputs() {
	if (!commitStagedFiles()) throw 1;
}

void discardRunOutputs() { discardStagedFiles(); }
