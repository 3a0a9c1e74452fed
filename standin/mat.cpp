// The stand-in host's data-file library. The plug-ins record it as needed and import nothing
// from it; it exists so that the recorded library list resolves.
extern "C" int matStandinPresent(void) { return 1; }
