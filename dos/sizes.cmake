# Prints the code, data, bss and stack sizes of a linked DOS program (the
# limits themselves are enforced by dos.ld).
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
foreach(name __code_size __data_file_size __bss_start __bss_end __stack_size __stack_top __file_size)
  string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] ${name}\n" m "${syms}")
  if(NOT m)
    message(FATAL_ERROR "${ELF}: no symbol ${name}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()
math(EXPR bss "${__bss_end} - ${__bss_start}")
math(EXPR used "${__bss_end}")
get_filename_component(exe ${EXE} NAME)
message("${exe}: ${__file_size} bytes; code ${__code_size} of 65536; "
        "data segment: data ${__data_file_size} + bss ${bss} = ${used}, stack ${__stack_size} "
        "(up to ${__stack_top})")
