; 按键中断计数
;
; 按键接在 P3.2（INT0 引脚）与地之间，按下时引脚为低电平。
; INT0 设为下降沿触发：每按一次进入一次中断，30H 单元的计数加 1，
; 计数值取反后送到 P1 口的 8 个 LED 上显示（LED 低电平点亮）。

        ORG     0000H
        LJMP    MAIN            ; 复位入口
        ORG     0003H
        LJMP    KEYISR          ; INT0 中断向量

        ORG     0030H
MAIN:   MOV     SP,#60H
        MOV     30H,#0          ; 计数清零
        MOV     P1,#0FFH        ; LED 全灭
        SETB    IT0             ; INT0 下降沿触发
        SETB    EX0             ; 允许 INT0 中断
        SETB    EA              ; 开总中断
LOOP:   SJMP    LOOP            ; 等待按键

KEYISR: PUSH    ACC
        INC     30H             ; 按键次数加 1
        MOV     A,30H
        CPL     A               ; 低电平点亮，所以取反
        MOV     P1,A
        POP     ACC
        RETI

        END
