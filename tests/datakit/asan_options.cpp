// The engine currently defines AltPalette twice (main flow and bank module,
// being joined); this executable links both, which the address sanitizer
// reports as a one-definition violation. Remove with the link option in
// CMakeLists.txt once the engine keeps one definition.
extern "C" const char* __asan_default_options()
{
    return "detect_odr_violation=0";
}
