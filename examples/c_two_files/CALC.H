/*
 * CALC.C 中函数的声明。
 */
#ifndef CALC_H
#define CALC_H

/* 求 n 个成绩的总分 */
int sum_scores(unsigned char code *p, unsigned char n);
/* 求 n 个成绩中的最高分 */
unsigned char max_score(unsigned char code *p, unsigned char n);
/* 两个整数相乘，得长整数 */
long multiply(int a, int b);
/* 软件延时，约 t 毫秒（12 MHz） */
void delay(unsigned int t);

#endif
