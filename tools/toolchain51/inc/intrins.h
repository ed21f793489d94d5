/*
 * intrins.h — 内部函数：空操作与循环移位等。
 * _nop_() 直接生成一条 NOP 指令；移位函数在运行库 C51S.LIB 中。
 */
#ifndef __INTRINS_H__
#define __INTRINS_H__

/* 一条 NOP 指令（一个机器周期的延时） */
#define _nop_() __asm__("nop")

/* 测试位并清零：位为 1 时清零并得 1，否则得 0 */
#define _testbit_(b) ((b) ? ((b) = 0, 1) : 0)

/* 循环左移 / 右移 n 位：字符（8 位）、整数（16 位）、长整数（32 位） */
extern unsigned char _crol_(unsigned char c, unsigned char n);
extern unsigned char _cror_(unsigned char c, unsigned char n);
extern unsigned int _irol_(unsigned int i, unsigned char n);
extern unsigned int _iror_(unsigned int i, unsigned char n);
extern unsigned long _lrol_(unsigned long l, unsigned char n);
extern unsigned long _lror_(unsigned long l, unsigned char n);

/* 浮点数分类：0 正常数，1 零，2 正无穷，3 负无穷，4 非数（NaN） */
extern unsigned char _chkfloat_(float f);

#endif
