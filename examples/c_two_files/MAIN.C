/*
 * 两个文件的 C 程序：主程序调用另一个文件（CALC.C）中的函数。
 *
 * 成绩表 scores[] 有 6 个成绩。主程序求总分 total、平均分 average、
 * 最高分 best，再算出总分与 100 的乘积 product（长整型，用到运行库的
 * 乘法子程序）。结果放在全局变量里，可在变量窗口中查看：
 *   total   = 552（0228H）
 *   average = 92
 *   best    = 99
 *   product = 55200（0000D7A0H）
 * 最后把平均分送到 P1 口（P1 = 5CH），并让 P2.0 上的 LED 闪烁。
 *
 * 注意：#include "calc.h" 用小写文件名，磁盘上是 CALC.H（Windows 实验
 * 程序常见的写法），编译器不区分大小写地找到它。
 */
#include <reg52.h>
#include "calc.h"

sbit LED = P2^0;

unsigned char code scores[6] = {85, 92, 99, 88, 91, 97};

int total;
unsigned char average;
unsigned char best;
long product;
unsigned char data flash_count;

void main(void)
{
    total = sum_scores(scores, 6);
    average = total / 6;
    best = max_score(scores, 6);
    product = multiply(total, 100);
    P1 = average;
    while (1) {
        LED = !LED;                 /* LED 取反 */
        delay(2);
        flash_count++;
    }
}
