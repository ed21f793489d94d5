; 串口发送 "Hello, 8051!"
;
; 串口工作在方式 1（8 位数据，1 个停止位），波特率 9600：
; 晶振 11.0592 MHz，SMOD = 0，定时器 1 方式 2（8 位自动重装），TH1 = 0FDH。
; 用查询 TI 的方法逐个发送字符串中的字符，发完后停在 DONE。

        ORG     0000H
        LJMP    MAIN

        ORG     0030H
MAIN:   MOV     SP,#60H
        MOV     TMOD,#20H       ; 定时器 1：方式 2
        MOV     TH1,#0FDH       ; 9600 波特的重装值
        MOV     TL1,#0FDH
        MOV     SCON,#50H       ; 串口方式 1，允许接收
        SETB    TR1             ; 启动定时器 1，开始产生波特率
        MOV     DPTR,#TEXT
NEXT:   CLR     A
        MOVC    A,@A+DPTR       ; 取下一个字符
        JZ      DONE            ; 0 表示字符串结束
        MOV     SBUF,A          ; 写 SBUF 即开始发送
WAIT:   JNB     TI,WAIT         ; 等待这个字符发送完毕
        CLR     TI              ; TI 要由程序清零
        INC     DPTR
        SJMP    NEXT
DONE:   SJMP    DONE            ; 发送完毕，停在这里

TEXT:   DB      'Hello, 8051!', 0DH, 0AH, 0

        END
