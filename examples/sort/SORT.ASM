; 实验三：冒泡排序
; 把内部 RAM 30H～39H 中的 10 个无符号数按从小到大的顺序排列。
; 数据先从程序存储器的 TABLE 表复制到 30H。某一轮没有发生交换时
; 排序提前结束。

N       EQU   10                ; 数据个数
BUF     DATA  30H               ; 数据区首地址
SWAPPED BIT   00H               ; 本轮发生过交换

        ORG   0000H
        LJMP  MAIN

        ORG   0030H
MAIN:   MOV   SP,#60H
; 复制数据
        MOV   DPTR,#TABLE
        MOV   R0,#BUF
        MOV   R2,#N
COPY:   CLR   A
        MOVC  A,@A+DPTR
        MOV   @R0,A
        INC   DPTR
        INC   R0
        DJNZ  R2,COPY
; 排序：外循环最多 N-1 轮
        MOV   R3,#N-1
OUTER:  CLR   SWAPPED
        MOV   R0,#BUF
        MOV   A,R3
        MOV   R2,A              ; 本轮比较 R3 次
INNER:  MOV   A,@R0             ; 前一个数
        INC   R0
        CLR   C
        SUBB  A,@R0             ; 前一个减后一个
        JC    NEXT              ; 前 < 后，不交换
        JZ    NEXT              ; 相等，不交换
        MOV   A,@R0             ; 交换两个数
        DEC   R0
        XCH   A,@R0
        INC   R0
        MOV   @R0,A
        SETB  SWAPPED
NEXT:   DJNZ  R2,INNER
        JNB   SWAPPED,DONE      ; 没有交换，已经排好
        DJNZ  R3,OUTER
DONE:   SJMP  DONE

TABLE:  DB    64H,17H,0A5H,03H,88H,42H,17H,0FFH,00H,29H

        END
