#include "platform/program_entry.h"
#include "platform/utf16_names.h"

// The wide entry point: names outside the Windows code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    return spanrel::program_main(spanrel::arguments_from_utf16(argc, argv));
}
