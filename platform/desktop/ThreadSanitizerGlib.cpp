// Under ThreadSanitizer (the tsan preset) GLib is not instrumented: its locks are futexes
// the sanitizer never sees, so the memory calls it makes from its worker thread (the
// "gdbus" thread) look unsynchronised with the main loop's. Those reports say nothing
// about this program; its own code is still checked. The sanitizer asks for this function
// by name at start; in any other build nothing calls it.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n";
}
