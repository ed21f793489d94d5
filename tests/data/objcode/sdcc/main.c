/*
 * Stores four add_scaled results in xdata, writes the call count to P1, then spins.
 */
#include <8052.h>

extern int add_scaled(int a, char k);

unsigned char counter;
__xdata int results[4];

void main(void)
{
    int i;
    for (i = 0; i < 4; i++) {
        results[i] = add_scaled(i, 3);
        counter++;
    }
    P1 = counter;
    while (1)
        ;
}
