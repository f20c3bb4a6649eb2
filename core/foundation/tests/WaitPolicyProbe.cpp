// Prints what libgomp read from the environment when it was loaded (on stderr), for the wait policy test.
#include <omp.h>

int main()
{
    omp_display_env(1);
    return 0;
}
