/* A real-mode MZ executable without relocations.
 *
 * File: a 32-byte MZ header, then the code, then the initialised data.
 * Memory: CS = load segment, code at CS:0000; the data segment starts on
 * the paragraph after the code and holds data, bss and the stack in one
 * 64-KB segment (DS = ES = SS). The header's SS is that paragraph relative
 * to the load segment, which DOS adds in, so no segment fix-ups are needed.
 *
 * Both .text and .data start at offset 0 of their own segment, so their
 * addresses overlap on purpose: link with --no-check-sections.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The least stack the program must be left; the stack gets the whole rest
 * of the data segment. Override with --defsym __min_stack=N. */
__min_stack = DEFINED(__min_stack) ? __min_stack : 4096;

SECTIONS
{
  .mzhdr 0 : AT(0)
  {
    SHORT(0x5A4D)                       /* "MZ" */
    SHORT(__file_size % 512)            /* bytes in the last 512-byte page */
    SHORT((__file_size + 511) / 512)    /* pages in the file */
    SHORT(0)                            /* relocation entries */
    SHORT(2)                            /* header paragraphs */
    SHORT(__extra_paras)                /* least memory past the image */
    SHORT(0xFFFF)                       /* most memory past the image */
    SHORT(__code_paras)                 /* SS, relative to the load segment */
    SHORT(__stack_top)                  /* SP */
    SHORT(0)                            /* checksum */
    SHORT(_start)                       /* IP */
    SHORT(0)                            /* CS, relative to the load segment */
    SHORT(0x1C)                         /* relocation table offset */
    SHORT(0)                            /* overlay number */
    LONG(0)
  }

  .text 0 : AT(32)
  {
    *(.startup)
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __code_paras = (__code_size + 15) / 16;

  .data 0 : AT(32 + __code_paras * 16)
  {
    /* Offset 0 stays unused: a pointer to an object there would be null. */
    . = 16;
    *(.rodata .rodata.* .gnu.linkonce.r.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.* .gnu.linkonce.d.*)
    . = ALIGN(16);
  }
  __data_file_size = SIZEOF(.data);

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* .gnu.linkonce.b.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  /* SP must leave the upper half of ESP zero, so the top is FFF0h, not
   * 10000h. */
  __stack_top = 0xFFF0;
  __stack_size = __stack_top - __bss_end;
  __file_size = 32 + __code_paras * 16 + __data_file_size;
  __extra_paras = (0x10000 - __data_file_size + 15) / 16;

  ASSERT(__code_size <= 0x10000, "code passes 64 KB: near calls cannot reach it")
  ASSERT(__bss_end <= __stack_top, "data + bss pass 64 KB: they must share one segment")
  ASSERT(__stack_size >= __min_stack, "data + bss + stack pass 64 KB: too little room for the stack")

  /DISCARD/ :
  {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors)
    *(.gnu.build.attributes .gnu.build.attributes.*)
  }
}
