// The resource library. Its resources are registered with Qt when the program loads it and
// unregistered when it is freed; this function lets the loader tell it from any other library.
extern "C" __attribute__((visibility("default"))) const char* KestrixResourceLibrary() {
    return "Kestrix resources 1";
}
