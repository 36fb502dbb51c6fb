// The box signs' PNG files, taken into the shell as they are; BoxIcons.cpp decodes them.
    .section .rodata.tessaro_shell_art,"a",%progbits
    .macro art name, file
    .balign 16
    .globl tessaro_shell_\name
    .type tessaro_shell_\name,%object
tessaro_shell_\name:
    .incbin "\file"
    .globl tessaro_shell_\name\()_end
tessaro_shell_\name\()_end:
    .byte 0
    .endm
    art box_warning, "box_warning.png"
    art box_error, "box_error.png"
    art box_question, "box_question.png"
    art box_information, "box_information.png"
    .section .note.GNU-stack,"",%progbits
