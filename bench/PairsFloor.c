/* The floor of the small pairs' work: for each NAME.L.wav under a tree of
 * folders, NAME.R.wav read beside it, both interleaved (16-bit mono, 44-byte
 * headers, as bench.py writes them) and written to .NAME.part, renamed to
 * NAME.stereo.wav. No probing, no checks, no metadata: only the calls to the
 * system that any tool doing this must make, in plain C.
 * Usage: PairsFloor TREE [WORKERS]  (workers take the folders in turn, each
 * a process of its own) */
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static unsigned char left[1 << 20], right[1 << 20], out[1 << 21];

static long read_whole(const char* path, unsigned char* into, size_t most) {
    int file = open(path, O_RDONLY);
    if (file < 0) return -1;
    long got = read(file, into, most);
    close(file);
    return got;
}

static void put32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

static int combine(const char* folder, const char* name) {
    char path[4096], partner[4096], part[4096], done[4096];
    size_t stem = strlen(name) - strlen(".L.wav");
    snprintf(path, sizeof path, "%s/%s", folder, name);
    snprintf(partner, sizeof partner, "%s/%.*s.R.wav", folder, (int)stem, name);
    snprintf(part, sizeof part, "%s/.%.*s.part", folder, (int)stem, name);
    snprintf(done, sizeof done, "%s/%.*s.stereo.wav", folder, (int)stem, name);
    long l = read_whole(path, left, sizeof left), r = read_whole(partner, right, sizeof right);
    if (l < 44 || r != l) return -1;
    uint32_t bytes = (uint32_t)(2 * (l - 44));
    memcpy(out, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x40\x1f\0\0\0\x7d\0\0\x04\0\x10\0data", 40);
    put32(out + 4, 36 + bytes);
    put32(out + 40, bytes);
    for (long i = 0; i < (l - 44) / 2; ++i) {
        memcpy(out + 44 + 4 * i, left + 44 + 2 * i, 2);
        memcpy(out + 46 + 4 * i, right + 44 + 2 * i, 2);
    }
    int file = open(part, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return -1;
    long wrote = write(file, out, 44 + bytes);
    close(file);
    if (wrote != 44 + (long)bytes) return -1;
    return rename(part, done);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int workers = argc > 2 ? atoi(argv[2]) : 1;
    DIR* tree = opendir(argv[1]);
    if (!tree) return 1;
    struct dirent* folder;
    char folders[1024][256];
    int count = 0;
    while ((folder = readdir(tree)) && count < 1024)
        if (folder->d_name[0] != '.') snprintf(folders[count++], 256, "%s", folder->d_name);
    closedir(tree);
    for (int worker = 0; worker < workers; ++worker) {
        if (workers > 1 && fork() != 0) continue;
        for (int f = worker; f < count; f += workers) {
            char path[4096];
            snprintf(path, sizeof path, "%s/%s", argv[1], folders[f]);
            DIR* dir = opendir(path);
            if (!dir) return 1;
            struct dirent* entry;
            while ((entry = readdir(dir))) {
                size_t n = strlen(entry->d_name);
                if (n > 6 && strcmp(entry->d_name + n - 6, ".L.wav") == 0 && combine(path, entry->d_name) != 0) return 1;
            }
            closedir(dir);
        }
        if (workers > 1) return 0;
    }
    int failed = 0, status;
    while (workers > 1 && wait(&status) > 0) failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return failed;
}
