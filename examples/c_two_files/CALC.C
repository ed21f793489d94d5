/*
 * 计算用的函数：总分、最高分、乘法和延时。
 */
#include "CALC.H"

int sum_scores(unsigned char code *p, unsigned char n)
{
    int s = 0;
    unsigned char i;
    for (i = 0; i < n; i++) {
        s += p[i];                  /* 逐个累加 */
    }
    return s;
}

unsigned char max_score(unsigned char code *p, unsigned char n)
{
    unsigned char m = 0;
    unsigned char i;
    for (i = 0; i < n; i++) {
        if (p[i] > m)
            m = p[i];
    }
    return m;
}

long multiply(int a, int b)
{
    return (long)a * b;             /* 运行库的长整数乘法 */
}

void delay(unsigned int t)
{
    unsigned char j;
    while (t--) {
        for (j = 0; j < 120; j++)   /* 内层循环约 1 毫秒 */
            ;
    }
}
