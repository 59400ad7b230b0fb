/*
 * Lends out a std::string's own buffer, valid until that string changes.
 */
#include "sstring.h"

const char* sstr_to_cstr(const std::string& s) { return s.c_str(); }
