/*
 * reg52.h — 8052 的特殊功能寄存器与可位寻址位：8051 的全部，
 * 另加定时器 2。名称与地址取自 8052 数据手册。
 */
#ifndef __REG52_H__
#define __REG52_H__

#include "reg51.h"

/* 定时器 2 */
sfr T2CON = 0xC8;
sfr RCAP2L = 0xCA;
sfr RCAP2H = 0xCB;
sfr TL2 = 0xCC;
sfr TH2 = 0xCD;

/* 重装值的 16 位访问（低字节地址在前） */
sfr16 RCAP2 = 0xCA;

/* IE 与 IP 中定时器 2 的位 */
sbit ET2 = IE ^ 5;
sbit PT2 = IP ^ 5;

/* T2CON：定时器 2 控制 */
sbit TF2 = T2CON ^ 7;
sbit EXF2 = T2CON ^ 6;
sbit RCLK = T2CON ^ 5;
sbit TCLK = T2CON ^ 4;
sbit EXEN2 = T2CON ^ 3;
sbit TR2 = T2CON ^ 2;
sbit C_T2 = T2CON ^ 1;
sbit CP_RL2 = T2CON ^ 0;

/* P1 口的第二功能 */
sbit T2EX = P1 ^ 1;
sbit T2 = P1 ^ 0;

#endif
