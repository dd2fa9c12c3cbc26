// A library with none of the functions the program looks for.
extern "C" int SomethingElse() {
    return 0;
}
