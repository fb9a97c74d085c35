// rawscan FILE: reads the bytes and counts line ends and commas, with nothing but the C library.
// The floor under Open in bench/speed.py: no program can open a file faster than it reads it.
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::FILE *f = std::fopen(argv[1], "rb");
    if (!f)
        return 1;
    static char buffer[1 << 16];
    unsigned long long lines = 0, commas = 0;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        for (size_t i = 0; i < n; ++i) {
            lines += buffer[i] == '\n';
            commas += buffer[i] == ',';
        }
    std::fclose(f);
    std::printf("%llu lines, %llu commas\n", lines, commas);
    return 0;
}
