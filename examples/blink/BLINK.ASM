; 实验一：LED 闪烁
; P1.0 接一只发光二极管（低电平点亮）。程序用软件延时循环让 LED
; 亮、灭交替 10 次，然后停在 DONE。内部 RAM 30H 记录翻转的次数。

COUNT   DATA  30H               ; 翻转次数
LED     BIT   P1.0              ; LED 接在 P1.0
TIMES   EQU   10                ; 共翻转 10 次

        ORG   0000H
        LJMP  MAIN              ; 复位入口

        ORG   0030H
MAIN:   MOV   SP,#60H           ; 设置堆栈
        MOV   COUNT,#0          ; 次数清零
        SETB  LED               ; 先熄灭 LED
        MOV   R5,#TIMES
BLINK:  CPL   LED               ; LED 状态取反
        INC   COUNT
        ACALL DELAY             ; 延时一段时间
        DJNZ  R5,BLINK
DONE:   SJMP  DONE              ; 结束，停在这里

; 延时子程序：两重循环，外层 R7 次，内层 R6 次
DELAY:  MOV   R7,#20
D1:     MOV   R6,#50
D2:     DJNZ  R6,D2
        DJNZ  R7,D1
        RET

        END
