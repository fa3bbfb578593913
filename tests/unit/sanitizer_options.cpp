// Built into the unit tests of the sanitizer tree: the first fault ends the
// run with a stack, whoever starts the program (ctest, a debugger, by hand).

extern "C" const char* __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:"
         "detect_stack_use_after_return=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
