// A lobby that answers LOBBY_ANSWER; answering 0 it hands on the address 127.0.0.1 with the port
// and role of KESTRIX_TEST_NET_PORT and KESTRIX_TEST_NET_ROLE.
#include <cstdlib>
#include <cstring>

extern "C" int ONWValidate(const char*, char* address, int* port, int* role, const char*,
                           const char*) {
    if (LOBBY_ANSWER == 0) {
        std::strcpy(address, "127.0.0.1");
        const char* p = std::getenv("KESTRIX_TEST_NET_PORT");
        const char* r = std::getenv("KESTRIX_TEST_NET_ROLE");
        *port = p ? std::atoi(p) : 0;
        *role = r ? std::atoi(r) : 0;
    }
    return LOBBY_ANSWER;
}
