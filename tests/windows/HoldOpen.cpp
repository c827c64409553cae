// hold_open FILE SHARING SECONDS: opens FILE for reading as another program
// would, sharing it for reading only ("read") or for reading and deleting
// ("read-delete"), says "open" and keeps it open for SECONDS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const DWORD sharing = FILE_SHARE_READ | (std::strcmp(argv[2], "read-delete") == 0 ? FILE_SHARE_DELETE : 0u);
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::puts("open");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atoi(argv[3])) * 1000);
    CloseHandle(file);
    return 0;
}
