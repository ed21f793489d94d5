/*
 * absacc.h — 按绝对地址访问各存储区。
 *   XBYTE[0x8000] = 0x55;    写外部数据存储器 8000H
 *   x = CBYTE[0x0100];       读程序存储器 0100H
 *   DBYTE[0x30] = 1;         写内部 RAM 30H
 * 注意：XWORD、CWORD 等按字访问时，本编译器（经 SDCC）以低字节在前的
 * 顺序读写两个字节。
 */
#ifndef __ABSACC_H__
#define __ABSACC_H__

#define CBYTE ((unsigned char volatile code *)0)
#define DBYTE ((unsigned char volatile data *)0)
#define PBYTE ((unsigned char volatile pdata *)0)
#define XBYTE ((unsigned char volatile xdata *)0)

#define CWORD ((unsigned int volatile code *)0)
#define DWORD ((unsigned int volatile data *)0)
#define PWORD ((unsigned int volatile pdata *)0)
#define XWORD ((unsigned int volatile xdata *)0)

#endif
