/*
 * intrins.h 中声明的循环移位与浮点分类函数（运行库 C51S.LIB）。
 * 以 SDCC 的 C 编写，在构建时由 C51 编译。
 */

/* 我们的 intrins.h 把 _nop_() 写成一条 NOP 指令；实验程序自带的头文件
   若把它声明为函数，就调用这里的函数。 */
void _nop_(void)
{
    __asm__("nop");
}

unsigned char _crol_(unsigned char c, unsigned char n)
{
    /* The count wraps at the width, so n of 9 rotates by 1; with n 0 the right shift by 8 of the
       int-promoted value gives 0 and c comes back unchanged. Example: _crol_(0x81, 1) is 0x102 |
       0x01, cut to 0x03. */
    n &= 7;
    return (unsigned char)((c << n) | (c >> (8 - n)));
}

unsigned char _cror_(unsigned char c, unsigned char n)
{
    n &= 7;
    return (unsigned char)((c >> n) | (c << (8 - n)));
}

unsigned int _irol_(unsigned int i, unsigned char n)
{
    n &= 15;
    /* Zero returns early because a shift by the full width is undefined in C. */
    if (n == 0)
        return i;
    return (i << n) | (i >> (16 - n));
}

unsigned int _iror_(unsigned int i, unsigned char n)
{
    n &= 15;
    if (n == 0)
        return i;
    return (i >> n) | (i << (16 - n));
}

unsigned long _lrol_(unsigned long l, unsigned char n)
{
    n &= 31;
    if (n == 0)
        return l;
    return (l << n) | (l >> (32 - n));
}

unsigned long _lror_(unsigned long l, unsigned char n)
{
    n &= 31;
    if (n == 0)
        return l;
    return (l >> n) | (l << (32 - n));
}

/* 0 正常数，1 零，2 正无穷，3 负无穷，4 非数 */
unsigned char _chkfloat_(float f)
{
    union {
        float f;
        unsigned long l;
    } u;
    unsigned int exponent;
    u.f = f;
    exponent = (unsigned int)((u.l >> 23) & 0xFF);
    /* All-ones exponent is infinity or NaN, told apart by the mantissa; a zero exponent with a
       nonzero mantissa falls through to 0. */
    if (exponent == 0xFF)
        return (u.l & 0x7FFFFFUL) ? 4 : ((u.l & 0x80000000UL) ? 3 : 2);
    if (exponent == 0 && (u.l & 0x7FFFFFUL) == 0)
        return 1;
    return 0;
}
