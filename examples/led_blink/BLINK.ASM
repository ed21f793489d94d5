; LED 闪烁：定时器 0 中断驱动
;
; 晶振 11.0592 MHz，一个机器周期 12 个时钟（约 1.085 us）。
; 定时器 0 工作在方式 1（16 位定时），初值 4C00H，
; 65536 - 19456 = 46080 个机器周期（50 ms）溢出一次。
; 中断服务程序重装初值，每 10 次中断（0.5 s）把 P1.0 上的 LED 取反，
; 并在 30H 单元记录取反的次数。主程序只是空循环。

        ORG     0000H
        LJMP    MAIN            ; 复位入口
        ORG     000BH
        LJMP    T0ISR           ; 定时器 0 中断向量

        ORG     0030H
MAIN:   MOV     SP,#60H         ; 堆栈设在 60H 以上
        MOV     TMOD,#01H       ; 定时器 0：方式 1，对机器周期计数
        MOV     TH0,#4CH        ; 初值 4C00H
        MOV     TL0,#00H
        MOV     R7,#10          ; 10 次中断为 0.5 s
        SETB    ET0             ; 允许定时器 0 中断
        SETB    EA              ; 开总中断
        SETB    TR0             ; 启动定时器 0
LOOP:   SJMP    LOOP            ; 主程序空转，工作都在中断里完成

T0ISR:  MOV     TH0,#4CH        ; 重装初值
        MOV     TL0,#00H
        DJNZ    R7,T0EXIT       ; 不满 10 次直接返回
        MOV     R7,#10
        CPL     P1.0            ; LED 取反
        INC     30H             ; 取反次数加 1
T0EXIT: RETI

        END
