// Defaults of the sanitizer runtimes for every executable of the checked
// build (TOVA_SANITIZE). The environment (ASAN_OPTIONS, ...) still overrides.
//
// - Any report ends the program with a failure: a test, the end-to-end run
//   or a fuzzer cannot pass over it.
// - Leaks are reported, except those made inside the libraries below, which
//   keep caches for the life of the process (font lists, GL and X
//   connections, the sound drivers). A suppression hides a leak when any frame
//   of its allocation lies in the named library, so only libraries that never
//   call back into tovalune's code belong here (not Qt, whose event loop is
//   below every handler of ours).

extern "C" {

// The leak check does not follow the thread-local storage of libraries
// loaded at run time (intercept_tls_get_addr=0): with this C library it
// misreads an entry of the toolkit's picture plugins and its tracer crashes at
// the exit of any program that probed a picture's format. Thread-local storage
// of the program and the libraries it starts with is still scanned.
const char* __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:"
         "detect_stack_use_after_return=1:abort_on_error=0:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n"
         "leak:libdbus-1.so\n"
         "leak:libxcb.so\n"
         "leak:libX11.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libfluidsynth.so\n"
         "leak:libSDL2\n"
         "leak:libpulse\n"
         "leak:libasound.so\n";
}

}  // extern "C"
