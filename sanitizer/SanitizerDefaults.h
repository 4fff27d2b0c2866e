#pragma once
// Sanitizer settings compiled into the test mains, so that every way of
// starting a test (CTest, by hand, a debugger) runs with the same checks, and
// into the program and its tools when they are built with sanitizers.
// Included by exactly one file per executable: the one that defines main().

extern "C" {
const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// A report from inside a system library, never our code: at start-up on X11,
// libxkbcommon-x11 copies the server's key names with strndup, which the
// strict string checks flag.
const char* __asan_default_suppressions() { return "interceptor_via_lib:libxkbcommon-x11.so\n"; }
// Only leaks inside system libraries that keep caches until exit; never our own.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
}
