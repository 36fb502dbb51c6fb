// liquid-dsp 1.5.0 never frees the small search object its Kaiser filter design creates
// (qs1dsearch_create, about 72 bytes a design). The leak is the library's, not ours:
// LeakSanitizer passes over that one allocation site in the tests that build filters.
extern "C" const char* __lsan_default_suppressions() { return "leak:qs1dsearch_create\n"; }
