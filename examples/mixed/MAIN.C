/*
 * C 与汇编混合编程：C 主程序调用汇编子程序，汇编子程序再回调 C 函数。
 *
 * 调用约定（见 docs/toolchain.md）：
 *   - C 函数 f 在汇编中的名字是 _f，C 全局变量 v 是 _v；
 *   - 第一个参数放在 DPL（两字节时 DPL 低、DPH 高）；
 *   - 其余参数放在被调函数的参数区 _f_PARM_2、_f_PARM_3……，
 *     由定义该函数的模块定义并声明为 PUBLIC；
 *   - 返回值与第一个参数的位置相同（DPL，或 DPL/DPH）。
 *
 * 运行结果（可在变量窗口中查看）：
 *   result     = 12 * 34 + 12 / 2 = 414（019EH），P1 = 9EH
 *   bias_calls = 1（汇编子程序回调 c_bias 的次数）
 *   sq_sum     = 1 + 4 + 9 + 16 = 30（汇编中的平方表）
 */
#include <reg52.h>

/* 汇编子程序（MULADD.ASM）：返回 a * b + c_bias(a) */
extern unsigned int mul_add(unsigned char a, unsigned char b);
/* 汇编中的平方表：按 C 的存放顺序（低字节在前）写成 DB */
extern unsigned int code squares[4];

unsigned int result;
unsigned char bias_calls;
unsigned int sq_sum;

/* 由汇编子程序回调的 C 函数：参数在 DPL，结果在 DPL */
unsigned char c_bias(unsigned char x)
{
    bias_calls++;
    return x / 2;
}

void main(void)
{
    unsigned char i;
    result = mul_add(12, 34);
    P1 = (unsigned char)result;
    sq_sum = 0;
    for (i = 0; i < 4; i++)
        sq_sum += squares[i];
    while (1)
        ;
}
