# INT n with a register block: void __dos_intNN(PcRegs* r).
# PcRegs is ax bx cx dx si di bp es flags, 16 bits each. AX..BP and ES go
# in, all of them and FLAGS come back. The input flags are not loaded: a
# zeroed block would otherwise disable interrupts for the call.
# BP and ES belong to the compiler, so both are saved; DS and SS are never
# changed by the BIOS calls used, but DS is reloaded from SS anyway.
        .code16gcc
        .text

.macro  INTCALL n
        .section .text.__dos_int\n, "ax"
        .globl  __dos_int\n
__dos_int\n:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %es
        movl    22(%esp), %eax          # r (4 pushes + ES + return address)
        pushl   %eax                    # kept for the way back
        movw    14(%eax), %bx
        movw    %bx, %es
        movzwl  2(%eax), %ebx
        movzwl  4(%eax), %ecx
        movzwl  6(%eax), %edx
        movzwl  8(%eax), %esi
        movzwl  10(%eax), %edi
        movzwl  12(%eax), %ebp
        movzwl  0(%eax), %eax
        int     $0x\n
        pushfw
        pushl   %ebp
        movl    6(%esp), %ebp           # r again; EBP addresses through SS = DS
        movw    %ax, 0(%ebp)
        movw    %bx, 2(%ebp)
        movw    %cx, 4(%ebp)
        movw    %dx, 6(%ebp)
        movw    %si, 8(%ebp)
        movw    %di, 10(%ebp)
        movw    %es, 14(%ebp)
        popl    %eax
        movw    %ax, 12(%ebp)           # BP as the call left it
        popw    %ax
        movw    %ax, 16(%ebp)           # FLAGS
        popl    %eax
        pushw   %ss
        popw    %ds
        cld
        popw    %es
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl
.endm

        INTCALL 10
        INTCALL 15
        INTCALL 16
        INTCALL 21
        INTCALL 33

        .section .note.GNU-stack, "", @progbits
