; 实验二：查表
; 把内部 RAM 30H 开始的 8 个数字（0～9）转换成共阴极七段数码管的
; 段码，依次存入 40H 开始的单元。数字先从程序存储器的 DIGITS 表
; 复制到 30H。

NUM     EQU   8                 ; 数字个数
SRC     DATA  30H               ; 数字存放处
DST     DATA  40H               ; 段码存放处

        ORG   0000H
        LJMP  MAIN

        ORG   0030H
MAIN:   MOV   SP,#60H
; 把测试用的数字复制到 SRC
        MOV   DPTR,#DIGITS
        MOV   R0,#SRC
        MOV   R2,#NUM
COPY:   CLR   A
        MOVC  A,@A+DPTR         ; 从程序存储器取一个数字
        MOV   @R0,A
        INC   DPTR
        INC   R0
        DJNZ  R2,COPY
; 查表：A 中的数字作为表内偏移
        MOV   DPTR,#SEGTAB      ; DPTR 指向段码表
        MOV   R0,#SRC
        MOV   R1,#DST
        MOV   R2,#NUM
LOOKUP: MOV   A,@R0             ; 取数字
        MOVC  A,@A+DPTR         ; 查出段码
        MOV   @R1,A             ; 保存段码
        INC   R0
        INC   R1
        DJNZ  R2,LOOKUP
DONE:   SJMP  DONE

; 共阴极数码管 0～9 的段码（dp g f e d c b a）
SEGTAB: DB    3FH,06H,5BH,4FH,66H,6DH,7DH,07H,7FH,6FH
; 测试用的数字
DIGITS: DB    2,0,2,4,0,6,1,8

        END
