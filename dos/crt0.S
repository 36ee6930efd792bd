# Entry from DOS. At this point DS = ES = the PSP and SS:SP come from the MZ
# header (our data segment, top of the stack). The compiler's code wants
# DS = ES = SS, the upper half of ESP zero, the direction flag clear and
# .bss zeroed.
        .code16gcc
        .section .startup, "ax"
        .globl  _start
_start:
        cli
        movw    %ds, %bx                # PSP segment
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    $__stack_top, %esp
        sti
        cld

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movzwl  %bx, %eax
        pushl   %eax
        calll   __dos_start             # constructors, argc and argv
        addl    $4, %esp
        pushl   __dos_argv
        pushl   __dos_argc
        calll   main
        pushl   %eax
        calll   __dos_exit              # INT 21h AH=4Ch, never returns

        .section .note.GNU-stack, "", @progbits
