// Compiled, not run: a string id of the build's choosing (KESTRIX_PROBE_ID) named the way the
// code names its strings. The build must refuse it when strings.txt has no text for it.
#include "resources/string_ids.h"

constexpr unsigned int kProbe = TextId(KESTRIX_PROBE_ID);

int main() {
    return kProbe == 0;
}
