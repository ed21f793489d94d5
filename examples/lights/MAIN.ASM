; 实验四：流水灯（两个模块）
; P1 口接 8 只 LED（低电平点亮）。点亮的 LED 从 P1.0 开始每次左移
; 一位，共移动 7 次，最后停在 P1.7。延时子程序 DELAY 和移动次数
; STEPS 在另一个模块 DELAY.ASM 中，由连接器定位。

        NAME  MAIN
        EXTRN CODE (DELAY)      ; 延时子程序
        EXTRN DATA (STEPS)      ; 移动次数

        CSEG  AT 0000H
        LJMP  START             ; 复位入口

?PR?MAIN SEGMENT CODE           ; 主程序段，由连接器定位
        RSEG  ?PR?MAIN
START:  MOV   SP,#60H
        MOV   STEPS,#0
        MOV   A,#0FEH           ; 只点亮 P1.0
        MOV   P1,A
        MOV   R5,#7
SHIFT:  LCALL DELAY
        RL    A                 ; 点亮的位置左移一位
        MOV   P1,A
        INC   STEPS
        DJNZ  R5,SHIFT
DONE:   SJMP  DONE

        END
