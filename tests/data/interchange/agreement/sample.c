/* A small C file that GtkSourceView and the imported c.lang colour alike. */
#include "sample.h"
#define TWICE(x) ((x) * 2) /* a macro */
#define LONG_ONE(a, b) \
    ((a) + (b))

static const char *names[] = {"one", "two\n", 0};

int main(int argc, char **argv)
{
    unsigned long count = 0x1Fu;
    if (argc > 1 && argv[1][0] == '-')
        return TWICE(42); // a line comment
    for (int i = 0; i < 10; ++i)
        count += 3.5e2;
    return 0;
}
