/*
 * reg51.h — 8051 的特殊功能寄存器（SFR）与可位寻址位。
 * 名称与地址取自 8051 数据手册。C51 编译器（与 SDCC 之间的桥）把
 * "sfr 名 = 地址;" 与 "sbit 名 = 寄存器^位;" 翻译给 SDCC。
 */
#ifndef __REG51_H__
#define __REG51_H__

/* 字节寄存器 */
sfr P0 = 0x80;
/* Every sbit below sits in a register whose address is a multiple of 8, the only SFRs the 8051 can
   address bit by bit; a bit's address is the register's plus the bit number. */
sfr SP = 0x81;
sfr DPL = 0x82;
sfr DPH = 0x83;
sfr PCON = 0x87;
sfr TCON = 0x88;
sfr TMOD = 0x89;
sfr TL0 = 0x8A;
sfr TL1 = 0x8B;
sfr TH0 = 0x8C;
sfr TH1 = 0x8D;
sfr P1 = 0x90;
sfr SCON = 0x98;
sfr SBUF = 0x99;
sfr P2 = 0xA0;
sfr IE = 0xA8;
sfr P3 = 0xB0;
sfr IP = 0xB8;
sfr PSW = 0xD0;
sfr ACC = 0xE0;
sfr B = 0xF0;

/* PSW：程序状态字 */
sbit CY = PSW ^ 7;
sbit AC = PSW ^ 6;
sbit F0 = PSW ^ 5;
sbit RS1 = PSW ^ 4;
sbit RS0 = PSW ^ 3;
sbit OV = PSW ^ 2;
/* PSW bit 1 has no name here. */
sbit P = PSW ^ 0;

/* TCON：定时器控制 */
sbit TF1 = TCON ^ 7;
sbit TR1 = TCON ^ 6;
sbit TF0 = TCON ^ 5;
sbit TR0 = TCON ^ 4;
sbit IE1 = TCON ^ 3;
sbit IT1 = TCON ^ 2;
sbit IE0 = TCON ^ 1;
sbit IT0 = TCON ^ 0;

/* IE：中断允许 */
sbit EA = IE ^ 7;
/* IE bits 6 and 5 are left unnamed; reg52.h names bit 5 ET2. */
sbit ES = IE ^ 4;
sbit ET1 = IE ^ 3;
sbit EX1 = IE ^ 2;
sbit ET0 = IE ^ 1;
sbit EX0 = IE ^ 0;

/* IP：中断优先级 */
sbit PS = IP ^ 4;
sbit PT1 = IP ^ 3;
sbit PX1 = IP ^ 2;
sbit PT0 = IP ^ 1;
sbit PX0 = IP ^ 0;

/* P3 口的第二功能 */
sbit RD = P3 ^ 7;
sbit WR = P3 ^ 6;
sbit T1 = P3 ^ 5;
sbit T0 = P3 ^ 4;
sbit INT1 = P3 ^ 3;
sbit INT0 = P3 ^ 2;
sbit TXD = P3 ^ 1;
sbit RXD = P3 ^ 0;

/* SCON：串行口控制 */
sbit SM0 = SCON ^ 7;
sbit SM1 = SCON ^ 6;
sbit SM2 = SCON ^ 5;
sbit REN = SCON ^ 4;
sbit TB8 = SCON ^ 3;
sbit RB8 = SCON ^ 2;
/* So TI, SCON^1, is bit 99H. */
sbit TI = SCON ^ 1;
sbit RI = SCON ^ 0;

#endif
