; 供 C 调用的汇编子程序 mul_add(a, b)，返回 a * b + c_bias(a)。
;
; 参数：a 在 DPL（第一个参数）；b 在本模块定义的 _mul_add_PARM_2
; （第二个参数，由调用者存入）。结果：低字节在 DPL，高字节在 DPH。
; 子程序中回调 C 函数 c_bias(a)：参数在 DPL，结果在 DPL。C 函数可以
; 改变 A、B、DPTR 和 R0~R7，所以调用前把乘积压栈保存。

                NAME    MULADD

?PR?MULADD      SEGMENT CODE
?DT?MULADD      SEGMENT DATA
?CO?MULADD      SEGMENT CODE

                PUBLIC  _mul_add, _mul_add_PARM_2, _squares
                EXTRN   CODE(_c_bias)

                RSEG    ?DT?MULADD
_mul_add_PARM_2: DS     1               ; 第二个参数 b
SAVE_A:         DS      1               ; 保存第一个参数 a

                RSEG    ?PR?MULADD
_mul_add:       MOV     A,DPL           ; a
                MOV     SAVE_A,A
                MOV     B,_mul_add_PARM_2
                MUL     AB              ; B:A = a * b
                PUSH    ACC
                PUSH    B
                MOV     DPL,SAVE_A      ; 回调 c_bias(a)
                LCALL   _c_bias
                POP     B
                POP     ACC
                ADD     A,DPL           ; 加上 c_bias 的结果
                MOV     DPL,A           ; 低字节
                CLR     A
                ADDC    A,B
                MOV     DPH,A           ; 高字节
                RET

; 平方表，C 中声明为 unsigned int code squares[4]：C 的整数低字节在前，
; 所以用 DB 按低、高字节的顺序写（DW 会把高字节写在前面）。
                RSEG    ?CO?MULADD
_squares:       DB      1, 0
                DB      4, 0
                DB      9, 0
                DB      16, 0

                END
