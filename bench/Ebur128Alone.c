/* libebur128 by itself on one PCM WAV file (16-, 24- or 32-bit integers):
 * integrated loudness and range, with --true-peak the true peak too; the
 * outside reference for the loudness rows of bench/run. */
#include <ebur128.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The bytes are put together by value, so the result is the same on any host byte order. Each is
   widened before its shift, as a byte of 0x80 or more shifted by 24 would overflow a signed int. */
static uint32_t Le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int main(int argc, char** argv) {
    /* The flag is 0 or 1 and doubles as the number of extra arguments: two in all without it,
       three with it. A lone --true-peak is therefore taken as the file name. */
    const int truePeak = argc == 3 && strcmp(argv[1], "--true-peak") == 0;
    if (argc != 2 + truePeak) return fprintf(stderr, "usage: ebur128-alone [--true-peak] FILE.wav\n"), 2;
    FILE* file = fopen(argv[argc - 1], "rb");
    unsigned char header[12], chunk[8], fmt[16];
    if (!file || fread(header, 1, 12, file) != 12) return perror(argv[argc - 1]), 1;
    unsigned channels = 0, rate = 0, bytes = 0;
    uint32_t size = 0;
    /* The walk stops with the file at the first byte of the data chunk's body, where the sample
       loop starts reading. If no fmt chunk came before it, channels is still 0 and the file is
       refused. */
    while (fread(chunk, 1, 8, file) == 8) {
        size = Le32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (fread(fmt, 1, 16, file) != 16) return 1;
            channels = fmt[2] | fmt[3] << 8;
            rate = Le32(fmt + 4);
            bytes = (fmt[14] | fmt[15] << 8) / 8;
            fseek(file, (long)(size - 16 + size % 2), SEEK_CUR);
        } else if (memcmp(chunk, "data", 4) == 0) {
            break;
        } else {
            /* RIFF chunks are padded to an even length that their size leaves out: a body of 5
               bytes is skipped as 6. */
            fseek(file, (long)(size + size % 2), SEEK_CUR);
        }
    }
    if (channels == 0 || bytes < 2 || bytes > 4) return fprintf(stderr, "not 16-, 24- or 32-bit PCM\n"), 1;
    ebur128_state* state = ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0));
    enum { Frames = 65536 };
    unsigned char* raw = malloc((size_t)Frames * channels * bytes);
    float* samples = malloc((size_t)Frames * channels * sizeof(float));
    size_t got;
    /* One item is a whole frame, so got counts frames, as the library expects, and an incomplete
       last frame is not measured. */
    while ((got = fread(raw, (size_t)channels * bytes, Frames, file)) > 0) {
        for (size_t i = 0; i < got * channels; ++i) {
            int32_t value = 0;
            /* The sample goes into the top bytes of a little-endian integer, so its sign bit lands
               in place and one divisor serves each width: 16-bit 0x4000 becomes 0x40000000, which
               gives 0.5. */
            memcpy((unsigned char*)&value + (4 - bytes), raw + i * bytes, bytes);
            samples[i] = (float)value / 2147483648.0f;
        }
        ebur128_add_frames_float(state, samples, got);
    }
    double integrated, range, peak = 0, channelPeak;
    ebur128_loudness_global(state, &integrated);
    ebur128_loudness_range(state, &range);
    for (unsigned c = 0; truePeak && c < channels; ++c)
        if (ebur128_true_peak(state, c, &channelPeak) == EBUR128_SUCCESS && channelPeak > peak) peak = channelPeak;
    printf("I %.2f LUFS, LRA %.2f LU%s\n", integrated, range, truePeak ? "" : ", no true peak");
    if (truePeak) printf("true peak %.6f\n", peak);
    ebur128_destroy(&state);
    free(raw);
    free(samples);
    return 0;
}
