#include "arg_file.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ds.h"
#include "tokenize.h"

static const size_t LINE_BUF_SZ = 4096;

int runWithArgFile(int argc, const char** argv,
                   const std::function<int(int, const char**)>& run,
                   const std::function<void()>& beforeLine) {
	if (argc < 3 || strcmp(argv[1], "-A") != 0) return run(argc, argv);
	const char* file = argv[2];
	FILE* f = fopen(file, "r");
	int lastStatus = 0;
	bool ranOne = false;
	if (f != nullptr) {
		char buf[LINE_BUF_SZ];
		while (fgets(buf, (int)LINE_BUF_SZ, f) != nullptr) {
			size_t n = strlen(buf);
			bool complete = n > 0 && buf[n - 1] == '\n';
			// A line that fills the buffer without its line end is too long.
			if (!complete && n >= LINE_BUF_SZ - 1) break;
			if (complete) buf[--n] = '\0';
			EList<std::string> words(9);
			std::string line(buf, n);
			if (line.find_first_not_of(" \t") == std::string::npos) continue;
			tokenize(line, " \t", words);
			std::vector<std::string> args;
			args.push_back(argv[0]);
			for (size_t i = 0; i < words.size(); i++) {
				if (!words[i].empty()) args.push_back(words[i]);
			}
			std::vector<const char*> ptrs;
			for (size_t i = 0; i < args.size(); i++) ptrs.push_back(args[i].c_str());
			ptrs.push_back(nullptr);
			if (beforeLine) beforeLine();
			lastStatus = run((int)args.size(), ptrs.data());
			ranOne = true;
		}
		fclose(f);
	}
	if (!ranOne) {
		std::cerr << "Warning: No arg strings parsed from " << file << std::endl;
		return 0;
	}
	return lastStatus;
}
