#include "arg_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* runningFrom = nullptr;

// Maximal runs of characters other than blank and tab.
std::vector<std::string> splitWords(const std::string& line) {
	std::vector<std::string> words;
	size_t i = 0;
	while (i < line.size()) {
		while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
		size_t j = i;
		while (j < line.size() && line[j] != ' ' && line[j] != '\t') j++;
		if (j > i) words.push_back(line.substr(i, j - i));
		i = j;
	}
	return words;
}

}  // namespace

const char* currentArgFile() { return runningFrom; }

int runWithArgFile(int argc, const char** argv,
                   const std::function<int(int, const char**)>& run,
                   const std::function<void()>& beforeLine) {
	if (argc < 3 || strcmp(argv[1], "-A") != 0) return run(argc, argv);
	const char* file = argv[2];
	std::ifstream in(file);
	if (!in.is_open()) {
		std::cerr << "Error: could not open argument file \"" << file << "\" for reading"
		          << std::endl;
		return 1;
	}
	int status = 0;
	bool ranOne = false;
	std::string line;
	for (uint64_t lineno = 1; std::getline(in, line); lineno++) {
		// A carriage return before the line feed (a file written on Windows)
		// belongs to the line end, not to the last word.
		if (!line.empty() && line.back() == '\r') line.pop_back();
		if (line.size() > kMaxArgLine) {
			std::cerr << "Error: line " << lineno << " of argument file \"" << file << "\" has "
			          << line.size() << " characters, more than the " << kMaxArgLine
			          << " allowed; it is not run" << std::endl;
			status = 1;
			ranOne = true;
			continue;
		}
		const std::vector<std::string> words = splitWords(line);
		if (words.empty()) continue;
		std::vector<const char*> args;
		args.push_back(argv[0]);
		for (const std::string& w : words) args.push_back(w.c_str());
		const int n = (int)args.size();
		args.push_back(nullptr);
		if (beforeLine) beforeLine();
		runningFrom = file;
		status = run(n, args.data());
		runningFrom = nullptr;
		ranOne = true;
	}
	// A read error (a directory opens but cannot be read) is not an empty file.
	if (in.bad()) {
		std::cerr << "Error: could not read argument file \"" << file << "\"" << std::endl;
		return 1;
	}
	if (!ranOne) {
		std::cerr << "Warning: No arg strings parsed from " << file << std::endl;
		return 0;
	}
	return status;
}
