; 实验四：流水灯——延时模块
; DELAY：软件延时，不改变累加器 A。
; STEPS：主程序记录移动次数的单元。

        NAME  DELAY
        PUBLIC DELAY, STEPS

?DT?DELAY SEGMENT DATA          ; 变量段
        RSEG  ?DT?DELAY
STEPS:  DS    1                 ; 移动次数

?PR?DELAY SEGMENT CODE          ; 程序段
        RSEG  ?PR?DELAY
DELAY:  MOV   R7,#10
D1:     MOV   R6,#40
        DJNZ  R6,$
        DJNZ  R7,D1
        RET

        END
