/*
 * Passes the arguments on to program_main as strings, bytes unchanged.
 */
#include "platform/program_entry.h"

int main(int argc, char** argv) {
    return spanrel::program_main(std::vector<std::string>(argv, argv + argc));
}
